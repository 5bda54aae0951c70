/*
 * Shows items as cards and turns mouse input into two signals, one for editing and one for the
 * menu. Right presses bypass the base class: they and mouse-made context-menu events settle the
 * selection through selectForMenu before menuRequested goes out.
 */
#include "mainwindow/widgets/covers/ShelfView.h"

#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/widgets/covers/CardDelegate.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <utility>

namespace cv
{

ShelfView::ShelfView(mainwindow::IconLookup lookup, QWidget* parent)
    : CoverListView(parent)
    , m_delegate(new CardDelegate(coverRequests(), std::move(lookup), this))
{
    setItemDelegate(m_delegate);
    setSpacing(8);
    // The viewport fills itself with its Base brush, and a pixmap brush repeats, so the backdrop
    // covers a view of any size.
    QPalette backdrop = viewport()->palette();
    backdrop.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(ShelfBoards::cardShelfBackdrop())));
    viewport()->setPalette(backdrop);
    viewport()->setAutoFillBackground(true);
}

ShelfView::~ShelfView() = default;

void ShelfView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        CoverListView::mousePressEvent(event);
        return;
    }
    // The context-menu event that follows the press opens the menu.
    selectForMenu(event->position().toPoint());
    event->accept();
}

void ShelfView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened from the keyboard leaves the selection as it is.
    if (event->reason() == QContextMenuEvent::Mouse)
        selectForMenu(event->pos());
    event->accept();
    emit menuRequested(event->globalPos());
}

// With cards 2 and 3 selected, a click on 3 keeps both, on 4 selects only 4, and on empty space
// clears. A repeat at the same point changes nothing.
void ShelfView::selectForMenu(const QPoint& at)
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        clearSelection();
    else if (!selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void ShelfView::mouseDoubleClickEvent(QMouseEvent* event)
{
    CoverListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit editRequested();
}

} // namespace cv

#include "moc_ShelfView.cpp"
