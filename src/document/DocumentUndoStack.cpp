#include "document/DocumentUndoStack.h"

#include <QUndoCommand>

namespace cv::document
{
namespace
{

// Pushed to cut the redo steps off: a command that is obsolete from the start is neither redone
// nor kept, but its push still drops every action above the current index.
class RedoCutter final : public QUndoCommand
{
public:
    RedoCutter() { setObsolete(true); }
};

} // namespace

DocumentUndoStack::DocumentUndoStack()
{
    m_sink.setRegistrationEnabled(false);
    // An undo, a redo or a clear that moves below the last group takes it off the stack's done
    // actions; undoLastGroup must then leave the stack alone.
    QObject::connect(&m_stack, &QUndoStack::indexChanged, &m_stack, [this](int index) {
        if (index <= m_lastGroupIndex)
            forgetLastGroup();
    });
}

void DocumentUndoStack::setRegistrationEnabled(bool enabled)
{
    m_sink.setRegistrationEnabled(enabled);
}

void DocumentUndoStack::beginGroup()
{
    // A new outermost group is the one a later undoLastGroup means, even when it records
    // nothing; the action before it belongs to an earlier flow.
    if (m_sink.openGroups() == 0)
        forgetLastGroup();
    m_sink.beginGroup();
}

void DocumentUndoStack::endGroup()
{
    const int macros = m_sink.openMacros();
    const int index = m_stack.index();
    m_sink.endGroup();
    // Only the close of an outermost macro adds an action to the stack.
    if (macros == 1 && m_sink.openMacros() == 0 && m_stack.index() == index + 1) {
        m_lastGroupIndex = index;
        m_lastGroup = m_stack.command(index);
    }
}

void DocumentUndoStack::undoLastGroup()
{
    if (!m_lastGroup || m_stack.index() != m_lastGroupIndex + 1 ||
        m_stack.command(m_lastGroupIndex) != m_lastGroup)
        return;
    // Replaying is no change of its own: nothing it touches may open a group or record.
    const bool enabled = m_sink.isRegistrationEnabled();
    m_sink.setRegistrationEnabled(false);
    m_stack.undo();
    m_sink.setRegistrationEnabled(enabled);
    forgetLastGroup();
    dropRedoSteps();
}

void DocumentUndoStack::removeAllActions()
{
    // A group still open belongs to a flow that has not ended; its macro must stay whole.
    if (m_sink.openMacros() == 0)
        m_stack.clear();
}

void DocumentUndoStack::dropRedoSteps()
{
    if (m_stack.index() >= m_stack.count())
        return;
    m_stack.push(new RedoCutter);
    // The stack drops the steps without moving its index, so it tells nobody: the Redo items
    // would stay enabled over a step that no longer exists.
    emit m_stack.canRedoChanged(m_stack.canRedo());
    emit m_stack.redoTextChanged(m_stack.redoText());
}

void DocumentUndoStack::discard()
{
    m_sink.discard();
    forgetLastGroup();
}

void DocumentUndoStack::forgetLastGroup()
{
    m_lastGroup = nullptr;
    m_lastGroupIndex = -1;
}

} // namespace cv::document
