#include "editing/UndoStackSink.h"

#include <QUndoCommand>

namespace cv
{
namespace
{

class StepCommand : public QUndoCommand
{
public:
    StepCommand(model::UndoStep step, model::UndoReplayer& replayer, const QString& text)
        : QUndoCommand(text)
        , m_step(std::move(step))
        , m_replayer(replayer)
    {
    }

    void undo() override { m_replayer.replay(m_step, model::UndoDirection::Undo); }
    void redo() override
    {
        // Pushing a command redoes it; the change it records is already made.
        if (m_done)
            m_replayer.replay(m_step, model::UndoDirection::Redo);
        m_done = true;
    }

private:
    model::UndoStep m_step;
    model::UndoReplayer& m_replayer;
    bool m_done = false;
};

} // namespace

UndoStackSink::UndoStackSink(QUndoStack& stack)
    : m_stack(&stack)
{
}

void UndoStackSink::beginGroup()
{
    if (!m_stack)
        return;
    m_stack->beginMacro(m_actionName);
    ++m_depth;
}

void UndoStackSink::endGroup()
{
    // A close without an open group is ignored, as the document's undo manager does.
    if (!m_stack || m_depth == 0)
        return;
    --m_depth;
    m_stack->endMacro();
}

void UndoStackSink::setActionName(const QString& name)
{
    m_actionName = name;
}

void UndoStackSink::record(model::UndoStep step, model::UndoReplayer& replayer)
{
    if (m_stack)
        m_stack->push(new StepCommand(std::move(step), replayer, m_actionName));
}

void UndoStackSink::clear()
{
    if (m_stack && m_depth == 0)
        m_stack->clear();
}

} // namespace cv
