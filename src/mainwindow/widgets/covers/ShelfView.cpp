#include "mainwindow/widgets/covers/ShelfView.h"

#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/widgets/covers/CardDelegate.h"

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
    setContextMenuPolicy(Qt::PreventContextMenu);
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
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        clearSelection();
    else if (!selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    event->accept();
    emit menuRequested(event->globalPosition().toPoint());
}

void ShelfView::mouseDoubleClickEvent(QMouseEvent* event)
{
    CoverListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
        emit editRequested();
}

} // namespace cv
