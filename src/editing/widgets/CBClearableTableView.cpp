/*
 * Adds a clear-all mark to a table view and, in the derived table, decides by a column's edit kind
 * what editing a cell means. Text cells go to the normal in-place editor, date cells to a modal
 * calendar and button cells to the owner through a signal. When an in-place edit closes,
 * closeEditor may schedule selectNextColumn, which looks for the next text cell in the row.
 * Clear-all is a flag with a look; the model's rows are not touched.
 */
#include "editing/widgets/CBClearableTableView.h"

#include "editing/widgets/CBCalendarPopupController.h"
#include "editing/widgets/ClearableLook.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace cv
{

CBClearableTableView::CBClearableTableView(QWidget* parent)
    : QTableView(parent)
{
    setAlternatingRowColors(true);
}

void CBClearableTableView::setIsEditingMultipleValues(bool multiple)
{
    // Setting the same mode again keeps a clear-all the user has already chosen; a real change of
    // mode drops it.
    if (multiple != m_multiple)
        setClearAll(false);
    m_multiple = multiple;
}

void CBClearableTableView::resetClearableObject()
{
    setClearAll(false);
}

void CBClearableTableView::setClearAll(bool on)
{
    m_clearAll = on;
    ClearableLook::apply(viewport(), on);
    setAlternatingRowColors(!on);
}

void CBClearableTableView::keyPressEvent(QKeyEvent* event)
{
    if (m_multiple && ClearableLook::isDeleteKey(event)) {
        setClearAll(!m_clearAll);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

CBEditableTableView::CBEditableTableView(QWidget* parent)
    : CBClearableTableView(parent)
{
}

QString CBEditableTableView::editTypeOf(const QModelIndex& index) const
{
    // No provider or an invalid index gives an empty kind, which matches neither the button nor
    // the date kind.
    return m_editType && index.isValid() ? m_editType(index.column(), index.row()) : QString();
}

bool CBEditableTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const QString kind = editTypeOf(index);
    if (kind == editableButton())
        return false;
    // An empty kind passes through here as well; the base class then decides by the item's own
    // flags.
    if (kind != editableDateField())
        return CBClearableTableView::edit(index, trigger, event);
    // Selecting a date cell is no request to edit it.
    if (trigger == SelectedClicked || trigger == CurrentChanged)
        return false;
    // The calendar runs modally; it must not run inside the event that asked for it.
    const QPersistentModelIndex cell(index);
    // The persistent index follows its cell if rows shift before the timer fires and turns invalid
    // if the cell is removed. With the table as context, the call is dropped if the table is
    // destroyed first.
    QTimer::singleShot(0, this, [this, cell] {
        if (cell.isValid())
            runDatePanel(cell);
    });
    return false;
}

void CBEditableTableView::runDatePanel(const QModelIndex& index)
{
    if (!index.isValid() || !model())
        return;
    CBCalendarPopupController calendar(this);
    calendar.setClearHidden(false);
    const QDate stored = index.data(Qt::EditRole).toDate();
    calendar.setDate(stored.isValid() ? std::optional(stored) : std::nullopt);
    // Below and left of the pointer, where the eye already is.
    calendar.adjustSize();
    // The bottom edge lands 184 pixels below the pointer whatever the height, which is why the
    // size is settled first. With the pointer at (500, 300) and a height of 250, the top left is
    // (440, 234) and the bottom 484.
    calendar.move(QCursor::pos() + QPoint(-60, 184 - calendar.height()));
    // Emitted before showModal, which blocks until the user answers. The popup lives on this
    // function's stack, so receivers must not keep the pointer.
    emit calendarOpened(&calendar);
    if (calendar.showModal() != CBWindowController::kCommitted)
        return;
    const std::optional<QDate> chosen = calendar.date();
    model()->setData(index, chosen ? QVariant(*chosen) : QVariant(), Qt::EditRole);
}

void CBEditableTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    CBClearableTableView::mouseReleaseEvent(event);
    // A release outside the cells has an invalid index and so an empty kind, and emits nothing.
    if (event->button() == Qt::LeftButton && editTypeOf(index) == editableButton())
        emit buttonCellClicked(index);
}

void CBEditableTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex edited = currentIndex();
    // Tab arrives as EditNextItem and Return as SubmitModelCache. The result is kept in a local
    // because the flag is cleared below.
    const bool moveOn = m_keyDownResignsFocus || hint == QAbstractItemDelegate::EditNextItem ||
                        hint == QAbstractItemDelegate::SubmitModelCache;
    // The view's own Tab handling would go to the next cell whatever it holds; the walk below
    // decides instead.
    const auto ownHint =
        hint == QAbstractItemDelegate::RevertModelCache ? hint : QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, ownHint);
    // The flag counts for one edit; left set, it would make a later edit that ends with a mouse
    // click move on too.
    m_keyDownResignsFocus = false;
    // The last column has nowhere to go: with 4 columns, column 3 stops here and column 2 moves
    // on.
    if (!moveOn || !edited.isValid() || !model() || edited.column() >= model()->columnCount() - 1)
        return;
    const int column = edited.column();
    const int row = edited.row();
    QTimer::singleShot(kNextColumnDelayMs, this,
                       [this, column, row] { selectNextColumn(column, row); });
}

void CBEditableTableView::selectNextColumn(int column, int row)
{
    // The row is checked again because the model may have lost rows during the delay.
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    for (int next = column + 1; next < model()->columnCount(); ++next) {
        const QString kind = m_editType ? m_editType(next, row) : QString();
        if (!kind.isEmpty() && kind != editableButton() && kind != editableDateField()) {
            const QModelIndex index = model()->index(row, next);
            setCurrentIndex(index);
            edit(index);
            return;
        }
        // The search goes on after the signal. From column 1, with a button in column 2 and text
        // in column 3, the owner is asked about 2 and then 3 opens.
        emit entryControlRequested(next);
    }
}

void CBEditableTableView::finishEditing(QWidget* editor)
{
    // Commit comes first, while the editor still holds its text. NoHint leaves moving on to
    // m_keyDownResignsFocus alone.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace cv

#include "moc_CBClearableTableView.cpp"
