#include "mainwindow/widgets/covers/ThumbnailView.h"

#include "mainwindow/widgets/covers/PaintBands.h"
#include "mainwindow/widgets/covers/ThumbDelegate.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace cv
{

ThumbnailView::ThumbnailView(QWidget* parent)
    : CoverListView(parent)
    , m_delegate(new ThumbDelegate(coverRequests(), this))
{
    setItemDelegate(m_delegate);
    // Rows meet edge to edge, so they keep step with the board tiles.
    setSpacing(0);
    // The board is painted under everything; the viewport need not clear itself first.
    viewport()->setAutoFillBackground(false);
    // A right press selects the cover; the context-menu event after it opens the menu.
    setContextMenuPolicy(Qt::DefaultContextMenu);
    applyScale();
}

ThumbnailView::~ThumbnailView() = default;

void ThumbnailView::setCoverRole(int role)
{
    m_delegate->setCoverRole(role);
    coverRequests().dropAll();
    viewport()->update();
}

bool ThumbnailView::setThumbnailScale(double scale)
{
    if (!m_scale.set(scale))
        return false;
    applyScale();
    return true;
}

bool ThumbnailView::capScaleForShelf()
{
    if (!m_scale.capForShelf())
        return false;
    applyScale();
    return true;
}

void ThumbnailView::applyScale()
{
    m_delegate->setScale(m_scale.value());
    rebuildTile();
    // Every cell changes size: covers are asked for again at the new size.
    coverRequests().dropAll();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void ThumbnailView::setBackgroundImage(const QImage& board)
{
    m_board = board;
    rebuildTile();
    viewport()->update();
}

void ThumbnailView::setShadowsOn(bool on)
{
    m_delegate->setShadowsOn(on);
    viewport()->update();
}

void ThumbnailView::rebuildTile()
{
    if (m_board.isNull()) {
        m_tile = QPixmap();
        return;
    }
    const QSizeF size = m_scale.shelfTileSize();
    const QSize pixels(std::max(1, int(std::lround(size.width()))),
                       std::max(1, int(size.height())));
    m_tile =
        QPixmap::fromImage(m_board.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void ThumbnailView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        // The tiles start at the top of the content, so they move with it as it scrolls.
        QBrush boards(m_tile.isNull() ? QBrush(Qt::white) : QBrush(m_tile));
        boards.setTransform(QTransform::fromTranslate(-horizontalOffset(), -verticalOffset()));
        paintInBands(painter, event->rect(), kPlainBandRows,
                     [&painter, &boards, event] { painter.fillRect(event->rect(), boards); });
    }
    CoverListView::paintEvent(event);
}

void ThumbnailView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        CoverListView::mousePressEvent(event);
        return;
    }
    // The context-menu event that follows the press opens the menu.
    selectForMenu(event->position().toPoint());
    event->accept();
}

void ThumbnailView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->reason() == QContextMenuEvent::Mouse)
        selectForMenu(event->pos());
    event->accept();
    emit listMenuRequested(event->globalPos());
}

void ThumbnailView::selectForMenu(const QPoint& at)
{
    // As a left press would, except that a cover already among the selection keeps the
    // selection whole: the menu then acts on all of it.
    const QModelIndex index = indexAt(at);
    if (!index.isValid())
        clearSelection();
    else if (!selectionModel()->isSelected(index))
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void ThumbnailView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Menu) {
        CoverListView::keyPressEvent(event);
        return;
    }
    const QRect cell = visualRect(currentIndex());
    const QPoint at = cell.isValid() ? cell.center() : viewport()->rect().center();
    emit listMenuRequested(viewport()->mapToGlobal(at));
}

} // namespace cv

#include "moc_ThumbnailView.cpp"
