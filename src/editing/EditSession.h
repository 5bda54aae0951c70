#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <optional>

namespace cv
{

class Alerts;

// One item as the edit window sees it: its name for the window title (empty for an item that was
// just added, and for every item of several but the first) and whether it holds changes that are
// not saved yet.
struct EditedItem {
    QString undoString;
    std::function<bool()> hasChanges;
};

// The life cycle of one edit in the edit window: every change made between begin and end lands in
// exactly one group of the database's undo stack, so Cancel takes it back whole; OK saves the view
// into the items without recording steps, since the edit's history ends with it. The session holds
// no items; the window hands it the edited items' descriptions and the hooks that save the view
// and move the selection.
class EditSession
{
public:
    // What the window has to do for the session. Every hook may be left empty.
    struct Hooks {
        // Saves the view into the items (the item bookkeeping of a commit included).
        std::function<void()> saveView;
        // Saves the database.
        std::function<void()> saveDocument;
        // Runs the work with the database's undo registration off, then as it was.
        std::function<void(const std::function<void()>& work)> withoutUndo;
        // Cancel of a manual add: removes the added item and gives its index number back.
        std::function<void()> removeAddedItem;
        // Previous or Next has saved the manually added item and moved on: the add is kept.
        std::function<void()> keepAddedItem;
        // Whether the selection can move by step (-1 previous, +1 next).
        std::function<bool(int step)> canSelectNeighbour;
        // Moves the selection by step; answers the items then edited, nothing when it cannot move.
        std::function<std::optional<QList<EditedItem>>(int step)> selectNeighbour;
    };

    enum class CancelOutcome {
        KeptEditing, // the user chose to go on editing
        Cancelled,   // the edit is reverted and ended
        Refused,     // no edit is open, or the session is already ending
    };

    static constexpr int kConfirmNoButton = 0;
    static constexpr int kConfirmYesButton = 1;

    EditSession(QUndoStack& undoStack, Alerts& alerts, Hooks hooks);
    ~EditSession();
    EditSession(const EditSession&) = delete;
    EditSession& operator=(const EditSession&) = delete;

    // Opens the undo group of an edit of `items` (one: single edit, more: multiple edit). Refused
    // while an edit is open, after OK or Cancel, and for an empty list.
    bool begin(const QList<EditedItem>& items, const QString& actionName = {});
    // Closes the group. An end without an open edit is ignored (false).
    bool end();

    // OK: saves the view and the database, then ends. False when no edit is open.
    bool commit();
    // Cancel: asks first when that is wanted and an edited item changed, then reverts the group
    // (or, after a manual add, lets the hook remove the item) and ends.
    CancelOutcome cancel();
    // Previous (-1) and Next (+1) in single edit: saves the current item and the database, ends,
    // moves the selection and begins again on the new item. When the selection does not move,
    // the edit begins again on the same item and the answer is false.
    bool moveBy(int step);

    // Undoes the newest step of the stack; an open group is closed first, so that the undo takes
    // back the edit in progress rather than failing in the middle of it.
    void undo();

    // Whether Cancel asks before discarding changes (the user's setting; off unless set).
    void setConfirmOnCancel(bool confirm) { m_confirmOnCancel = confirm; }
    bool confirmOnCancel() const { return m_confirmOnCancel; }
    // The edited item was created by a manual add just before; Cancel then removes it.
    void setAddedManually(bool added) { m_addedManually = added; }
    bool isAddedManually() const { return m_addedManually; }

    bool isEditing() const { return m_itemPrepared; }
    bool isGoingToEnd() const { return m_goingToEnd; }
    bool isGroupOpen() const { return m_groupOpen; }
    const QList<EditedItem>& items() const { return m_items; }
    bool isEditingMultiple() const { return m_items.size() > 1; }
    bool isEditingSingleItem() const { return m_items.size() == 1; }
    bool canDoNextItem() const { return canMove(+1); }
    bool canDoPrevItem() const { return canMove(-1); }

    // Whether the edit changed anything: a step recorded in its group, or an edited item that
    // reports unsaved changes.
    bool isSomethingUpdated() const;

private:
    bool canMove(int step) const;
    static const QUndoCommand* newestOpenGroup(const QUndoStack& stack);
    void closeGroup();
    bool confirmDiscard();

    QPointer<QUndoStack> m_undoStack;
    Alerts& m_alerts;
    Hooks m_hooks;
    QList<EditedItem> m_items;
    bool m_itemPrepared = false;
    bool m_goingToEnd = false;
    bool m_groupOpen = false;
    // The group of this edit while it is open; its steps are the edit's changes.
    const QUndoCommand* m_group = nullptr;
    bool m_confirmOnCancel = false;
    bool m_addedManually = false;
};

} // namespace cv
