#pragma once

#include "model/core/UndoSink.h"

#include <QPointer>
#include <QUndoStack>

namespace cv
{

// Records the model's undo steps on a QUndoStack: a model group is a macro, a step a command
// whose redo the first time does nothing (the change has happened already). Undo and redo of the
// stack replay the steps through the context that recorded them.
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

private:
    QPointer<QUndoStack> m_stack;
    int m_depth = 0;
    bool m_enabled = true;
    QString m_actionName;
};

} // namespace cv
