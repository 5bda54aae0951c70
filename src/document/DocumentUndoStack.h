#pragma once

#include "document/DocumentPort.h"
#include "document/UndoStackSink.h"

#include <QUndoStack>

namespace cv::document
{

// The undo history of one open database. The main context records its steps through sink();
// registration stays off except while a flow that offers undo runs (an edit, a manual add,
// lending and returning), so ordinary changes made in the window leave nothing to undo. The
// document discards the history before its context goes, since every step replays through it.
class DocumentUndoStack final : public DocumentUndo
{
public:
    DocumentUndoStack();
    DocumentUndoStack(const DocumentUndoStack&) = delete;
    DocumentUndoStack& operator=(const DocumentUndoStack&) = delete;

    // The stack the windows' Undo and Redo work on.
    QUndoStack& stack() { return m_stack; }
    model::UndoSink& sink() { return m_sink; }
    bool isRegistrationEnabled() const { return m_sink.isRegistrationEnabled(); }

    void setRegistrationEnabled(bool enabled) override;
    // Nested groups make one action; only a group begun while registration is on records.
    void beginGroup() override;
    void endGroup() override;
    // Undoes the group ended last when it is still the newest action done, and drops the redo
    // step that leaves; any other action (one from before the group) is left alone.
    void undoLastGroup() override;
    void removeAllActions() override;

    // Drops the actions an undo left for redo, so that a cancelled change cannot come back.
    void dropRedoSteps();
    // Forgets every action and open group: the context is about to close.
    void discard();

private:
    void forgetLastGroup();

    // The action the last outermost group became, and where it stands on the stack. Declared
    // first: the stack's own clear on destruction still reports its index.
    const QUndoCommand* m_lastGroup = nullptr;
    int m_lastGroupIndex = -1;
    QUndoStack m_stack;
    UndoStackSink m_sink{m_stack};
};

} // namespace cv::document
