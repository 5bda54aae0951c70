/*
 * Puts model undo steps on a QUndoStack, with groups as macros. beginGroup and endGroup must pair
 * up, and m_groups remembers for each open group whether it has a macro to close. The stack is
 * held through a QPointer, so its destruction turns later calls into no-ops on it.
 */
#include "document/UndoStackSink.h"

#include <QUndoCommand>

namespace cv::document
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
    // Held by reference, so the replayer must outlive the command.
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
    const bool opens = isRegistrationEnabled();
    // Noted even when no macro opens, so that endGroup matches its own group if registration is
    // switched in between.
    m_groups.push_back(opens);
    if (!opens)
        return;
    // The macro takes the name set by now; a later setActionName does not rename it.
    m_stack->beginMacro(m_actionName);
    ++m_openMacros;
}

void UndoStackSink::endGroup()
{
    // A close without an open group is ignored, as the document's undo manager does.
    if (m_groups.empty())
        return;
    const bool opened = m_groups.back();
    m_groups.pop_back();
    if (!opened)
        return;
    --m_openMacros;
    if (m_stack)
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
    // Clearing inside a macro would take away what endGroup has yet to close.
    if (m_stack && m_openMacros == 0)
        m_stack->clear();
}

void UndoStackSink::discard()
{
    // An endGroup arriving afterwards finds no group and does nothing.
    m_groups.clear();
    m_openMacros = 0;
    if (m_stack)
        m_stack->clear();
}

} // namespace cv::document
