#pragma once

#include "model/core/UndoSink.h"

#include <QPointer>
#include <QUndoStack>

#include <vector>

namespace cv::document
{

// Records the model's undo steps on a QUndoStack: a model group is a macro, a step a command
// whose redo the first time does nothing (the change has happened already). Undo and redo of the
// stack replay the steps through the context that recorded them.
//
// A group begun while registration is off opens no macro, so work done with undo switched off
// leaves not even an empty action behind.
class UndoStackSink : public model::UndoSink
{
public:
    explicit UndoStackSink(QUndoStack& stack);

    void beginGroup() override;
    void endGroup() override;
    void setActionName(const QString& name) override;
    bool isRegistrationEnabled() const override { return m_enabled && m_stack; }
    void record(model::UndoStep step, model::UndoReplayer& replayer) override;
    void clear() override;

    void setRegistrationEnabled(bool enabled) { m_enabled = enabled; }
    // The groups begun and not yet ended, and those of them that opened a macro on the stack.
    int openGroups() const { return int(m_groups.size()); }
    int openMacros() const { return m_openMacros; }
    // Forgets the open groups and drops every step, open macros included: the context the steps
    // replay through is about to go.
    void discard();

private:
    QPointer<QUndoStack> m_stack;
    // One entry per group begun and not yet ended: whether it opened a macro.
    std::vector<bool> m_groups;
    int m_openMacros = 0;
    bool m_enabled = true;
    QString m_actionName;
};

} // namespace cv::document
