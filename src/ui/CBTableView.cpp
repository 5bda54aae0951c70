/*
 * Gives a table its special keys, right-click selection and row removal, leaving what the keys do
 * to callbacks of the host. A key press passes through three steps: keyContext() asks the host
 * about the table's situation, keyAction() chooses an action from that without side effects, and
 * perform() carries it out. These steps are static and take what they need as arguments, so
 * another kind of view can share them. Key presses do not lead to removeSelectedRows(); that is a
 * separate call, which validateCommand() can be asked about first.
 */
#include "ui/CBTableView.h"

#include "foundation/CBDebugger.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include <algorithm>

namespace cv
{
namespace
{

bool isDeletion(int key)
{
    return key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Clear;
}

void call(const std::function<void()>& f)
{
    if (f)
        f();
}

// An unset question counts as answered with no.
bool ask(const std::function<bool()>& f)
{
    return f && f();
}

} // namespace

// The main window's keys are tried first, and a key they leave alone still reaches the search
// table test. With Backspace in the current search table, the result is RemoveSearch if the queue
// is the current tab and Swallow if not; in other tables it is PassOn.
CBTableView::KeyAction CBTableView::keyAction(const KeyContext& context, int key,
                                              Qt::KeyboardModifiers modifiers)
{
    // On macOS Qt reports the Command key as ControlModifier by default.
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    if (context.inMainWindow) {
        switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return context.editingListMode ? KeyAction::CancelEditing : KeyAction::Swallow;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return context.editingListMode ? KeyAction::CommitEditingPopup
                                           : KeyAction::EditSelected;
        case Qt::Key_F:
            if (command)
                return KeyAction::FocusQuickSearch;
            // Leaves only the switch, so a plain F ends as PassOn and can still select a row by
            // its text.
            break;
        case Qt::Key_R:
            if (command)
                return KeyAction::SelectRandom;
            break;
        default:
            break;
        }
    }
    if (context.isCurrentSearchTable && isDeletion(key)) {
        // Clear counts as a deletion key only so that it is swallowed; it never removes a search.
        const bool removes = key != Qt::Key_Clear && context.isSearchQueueCurrent;
        return removes ? KeyAction::RemoveSearch : KeyAction::Swallow;
    }
    return KeyAction::PassOn;
}

CBTableView::CBTableView(QWidget* parent)
    : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Typing selects rows by their text, so a key never opens an editor of its own accord.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

CBTableView::KeyContext CBTableView::keyContext(const QWidget& view, const CBTableViewHost& host,
                                                int editingListMode)
{
    KeyContext context;
    // The guarded pointer is null when no main window was set or it has been destroyed; the main
    // window's keys are then off.
    context.inMainWindow = host.mainWindow && view.window() == host.mainWindow.data();
    context.editingListMode = editingListMode != 0;
    context.isCurrentSearchTable = ask(host.isCurrentSearchTable);
    // The queue question is asked only after the first one was answered with yes, so
    // isSearchQueueCurrent implies isCurrentSearchTable.
    context.isSearchQueueCurrent = context.isCurrentSearchTable && ask(host.isSearchQueueCurrent);
    return context;
}

void CBTableView::keyPressEvent(QKeyEvent* event)
{
    const KeyAction action =
        keyAction(keyContext(*this, m_host, m_editingListMode), event->key(), event->modifiers());
    if (action == KeyAction::PassOn) {
        QTableView::keyPressEvent(event);
        return;
    }
    // Applies to Swallow as well: an accepted key does not travel on to the parent widget.
    event->accept();
    perform(*this, m_host, action);
}

void CBTableView::perform(QWidget& view, const CBTableViewHost& host, KeyAction action)
{
    switch (action) {
    case KeyAction::PassOn:
    case KeyAction::Swallow:
        break;
    case KeyAction::CancelEditing:
        // The window's focus widget may be an editor rather than this view, so it is looked up
        // through the window.
        if (QWidget* focus = view.window()->focusWidget())
            focus->clearFocus();
        call(host.cancelEditingPopup);
        break;
    case KeyAction::CommitEditingPopup:
        call(host.commitEditingPopup);
        break;
    case KeyAction::EditSelected:
        call(host.editSelectedItems);
        break;
    case KeyAction::FocusQuickSearch:
        CBDebugger::addDebug(QStringLiteral("cmd + F"));
        call(host.focusQuickSearch);
        break;
    case KeyAction::SelectRandom:
        CBDebugger::addDebug(QStringLiteral("cmd + R"));
        call(host.selectRandom);
        break;
    case KeyAction::RemoveSearch:
        call(host.removeSelectedSearch);
        break;
    }
}

bool CBTableView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu) {
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        // A menu opened from the keyboard keeps the selection, since its position says nothing
        // about the row meant. The row is selected before the base class handles the event, so the
        // menu already meets the new selection.
        if (menu->reason() == QContextMenuEvent::Mouse)
            selectRowUnder(menu->pos());
    }
    return QTableView::viewportEvent(event);
}

void CBTableView::selectRowUnder(const QPoint& viewportPos)
{
    // A right click inside a multiple selection acts on all of it; elsewhere on its row alone.
    const QModelIndex index = indexAt(viewportPos);
    // A click below the last row has no valid index and changes nothing.
    if (!index.isValid() || !selectionModel() ||
        selectionModel()->isRowSelected(index.row(), index.parent()))
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
}

bool CBTableView::canRemove() const
{
    return m_removesRows && model() && selectionModel() && selectionModel()->hasSelection();
}

void CBTableView::removeSelectedRows()
{
    if (!canRemove())
        return;
    // Row numbers are copied first because removal changes the selection. The selection lists
    // cells, so rows 1 and 4 with two columns sort to 4, 4, 1, 1 and shrink to 4, 1; std::unique
    // drops only neighbouring duplicates and so needs the sort. Removing row 1 first would turn
    // row 4 into row 3.
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // Remove from the bottom so that the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int row : rows)
        model()->removeRows(row, 1, rootIndex());
}

bool CBTableView::validateCommand(Command command) const
{
    switch (command) {
    case Command::Delete:
        return canRemove();
    case Command::SelectAll:
        return true;
    case Command::Other:
        break;
    }
    return false;
}

} // namespace cv

#include "moc_CBTableView.cpp"
