#include "editing/EditSession.h"

#include "editing/EditTexts.h"
#include "foundation/Alerts.h"

#include <utility>

namespace cv
{

EditSession::EditSession(QUndoStack& undoStack, Alerts& alerts, Hooks hooks)
    : m_undoStack(&undoStack)
    , m_alerts(alerts)
    , m_hooks(std::move(hooks))
{
}

EditSession::~EditSession()
{
    // A window that goes away mid-edit must not leave the stack stuck in an open group.
    closeGroup();
}

bool EditSession::begin(const QList<EditedItem>& items, const QString& actionName)
{
    if (m_itemPrepared || m_goingToEnd || items.isEmpty() || !m_undoStack)
        return false;
    m_undoStack->beginMacro(actionName);
    m_groupOpen = true;
    m_group = newestOpenGroup(*m_undoStack);
    m_items = items;
    m_itemPrepared = true;
    return true;
}

bool EditSession::end()
{
    if (!m_itemPrepared)
        return false;
    m_itemPrepared = false;
    closeGroup();
    return true;
}

void EditSession::closeGroup()
{
    if (!m_groupOpen)
        return;
    m_groupOpen = false;
    m_group = nullptr;
    if (m_undoStack)
        m_undoStack->endMacro();
}

void EditSession::undo()
{
    closeGroup();
    if (m_undoStack)
        m_undoStack->undo();
}

bool EditSession::commit()
{
    if (!m_itemPrepared || m_goingToEnd)
        return false;
    m_goingToEnd = true;
    if (m_hooks.saveView) {
        // OK ends the undo history along with the edit: a step for each value written into each
        // of thousands of items would only be thrown away.
        if (m_hooks.withoutUndo)
            m_hooks.withoutUndo(m_hooks.saveView);
        else
            m_hooks.saveView();
    }
    if (m_hooks.saveDocument)
        m_hooks.saveDocument();
    end();
    return true;
}

const QUndoCommand* EditSession::newestOpenGroup(const QUndoStack& stack)
{
    // The group just begun is the newest command, or the newest step of the group that encloses
    // it (a manual add opens one around the new item): it has no steps yet.
    const QUndoCommand* group = stack.count() > 0 ? stack.command(stack.count() - 1) : nullptr;
    while (group && group->childCount() > 0)
        group = group->child(group->childCount() - 1);
    return group;
}

bool EditSession::isSomethingUpdated() const
{
    // Whatever the edit changed in the database (a credit, a story, a link) is a step of its
    // group, even for an item that is new and so never reads as changed.
    if (m_groupOpen && m_group && m_group->childCount() > 0)
        return true;
    for (const EditedItem& item : m_items) {
        if (item.hasChanges && item.hasChanges())
            return true;
    }
    return false;
}

bool EditSession::confirmDiscard()
{
    const AlertQuestion question{AlertStyle::Warning,
                                 {},
                                 EditTexts::cancelQuestion(),
                                 EditTexts::cancelInformative(),
                                 {EditTexts::no(), EditTexts::yes()},
                                 kConfirmNoButton,
                                 kConfirmNoButton};
    return m_alerts.ask(question) == kConfirmYesButton;
}

EditSession::CancelOutcome EditSession::cancel()
{
    if (!m_itemPrepared || m_goingToEnd)
        return CancelOutcome::Refused;
    // Every edited item is asked, not only the last one: in multiple edit a change to any of them
    // would otherwise be thrown away without a word.
    if (m_confirmOnCancel && isSomethingUpdated() && !confirmDiscard())
        return CancelOutcome::KeptEditing;

    if (m_addedManually) {
        // The item itself goes, together with everything typed into it; the group that added it
        // belongs to whoever added it, so this edit's own group is only closed.
        closeGroup();
        if (m_hooks.removeAddedItem)
            m_hooks.removeAddedItem();
        m_addedManually = false;
    } else {
        undo();
    }
    m_goingToEnd = true;
    end();
    return CancelOutcome::Cancelled;
}

bool EditSession::canMove(int step) const
{
    return isEditingSingleItem() && !m_goingToEnd && m_hooks.canSelectNeighbour &&
           m_hooks.canSelectNeighbour(step);
}

bool EditSession::moveBy(int step)
{
    if (!m_itemPrepared || !canMove(step) || !m_hooks.selectNeighbour)
        return false;
    if (m_hooks.saveView)
        m_hooks.saveView();
    if (m_hooks.saveDocument)
        m_hooks.saveDocument();
    end();
    const std::optional<QList<EditedItem>> next = m_hooks.selectNeighbour(step);
    const bool moved = next && !next->isEmpty();
    if (moved && m_addedManually) {
        // The added item is saved and no longer edited: its add is over before the next item's
        // edit begins, so a later Cancel takes back only that edit and never the saved item.
        m_addedManually = false;
        if (m_hooks.keepAddedItem)
            m_hooks.keepAddedItem();
    }
    // A selection that did not move after all keeps the edit on the same item: the window must
    // never be left open with no edit for OK or Cancel to end.
    return begin(moved ? *next : m_items) && moved;
}

} // namespace cv
