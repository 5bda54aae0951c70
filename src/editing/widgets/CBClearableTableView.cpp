#include "editing/widgets/CBClearableTableView.h"

#include "editing/widgets/ClearableLook.h"

#include <QKeyEvent>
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

void CBEditableTableView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    const QModelIndex edited = currentIndex();
    const bool moveOn = m_keyDownResignsFocus || hint == QAbstractItemDelegate::EditNextItem ||
                        hint == QAbstractItemDelegate::SubmitModelCache;
    // The view's own Tab handling would go to the next cell whatever it holds; the walk below
    // decides instead.
    const auto ownHint =
        hint == QAbstractItemDelegate::RevertModelCache ? hint : QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, ownHint);
    m_keyDownResignsFocus = false;
    if (!moveOn || !edited.isValid() || !model() || edited.column() >= model()->columnCount() - 1)
        return;
    const int column = edited.column();
    const int row = edited.row();
    QTimer::singleShot(kNextColumnDelayMs, this,
                       [this, column, row] { selectNextColumn(column, row); });
}

void CBEditableTableView::selectNextColumn(int column, int row)
{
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
        emit entryControlRequested(next);
    }
}

void CBEditableTableView::finishEditing(QWidget* editor)
{
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

} // namespace cv
