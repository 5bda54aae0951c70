#include "mainwindow/widgets/covers/ThumbDelegate.h"

#include "mainwindow/ItemListRoles.h"
#include "mainwindow/covers/CoverRequests.h"
#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/covers/ThumbGeometry.h"
#include "mainwindow/widgets/covers/PaintBands.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace cv
{

namespace
{

// The share of the box a cover takes on its limiting side (ThumbGeometry::imageFrame).
constexpr double kCoverShare = 0.87;

// The box the cover is fitted into, as ThumbGeometry::imageFrame measures it.
QRectF coverBox(const QRectF& cellFrame)
{
    return ThumbGeometry::imageInsetFrame(cellFrame).adjusted(4, 4, -4, -4);
}

} // namespace

QRectF ThumbDelegate::standingOnPlank(const QRectF& imageFrame, const QRect& itemRect)
{
    // The cell's margins are fixed in pixels while the board stretches with the scale, and a
    // wide cover ends higher than a tall one: both would hover over the plank or sink into its
    // front. Each cover is moved down (or up) onto the plank instead, keeping its size.
    if (imageFrame.isEmpty())
        return imageFrame;
    const double standLine = std::round(itemRect.y() + itemRect.height() * ShelfBoards::kStandLine);
    const double top = std::max(double(itemRect.y()), standLine - imageFrame.height());
    return imageFrame.translated(0, top - imageFrame.y());
}

ThumbDelegate::ThumbDelegate(CoverRequests& covers, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_covers(covers)
    , m_coverRole(mainwindow::CoverPathRole)
{
}

void ThumbDelegate::setScale(double scale)
{
    m_scale = scale;
}

QSize ThumbDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const QSizeF cell = ThumbGeometry::cellSize(m_scale);
    const QSizeF tile = ThumbGeometry::shelfTileSize(m_scale);
    return {int(std::ceil(cell.width())), int(tile.height())};
}

QRectF ThumbDelegate::cellFrame(const QRect& itemRect) const
{
    // The extra height of a row lies above the cell, so the covers end just above the row's
    // bottom at every scale, where the board's plank is.
    const double side = ThumbGeometry::cellSize(m_scale).width();
    return {double(itemRect.x()), itemRect.y() + itemRect.height() - side, side, side};
}

void ThumbDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    const QRectF cell = cellFrame(option.rect);
    const QRectF box = coverBox(cell);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    // Asked for at the size it is drawn (87 % of the box on its limiting side, whichever that
    // is), so that painting a cover that has arrived is a plain copy, not a scaling.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QSize request(int(std::ceil(box.width() * kCoverShare * ratio)),
                        int(std::ceil(box.height() * kCoverShare * ratio)));
    const CoverRequests::Cover cover =
        m_covers.cover(index.row(), index.data(m_coverRole).toString(), request);
    if (cover.pixmap.isNull())
        return;
    const QRectF image =
        standingOnPlank(ThumbGeometry::imageFrame(cell, cover.pixmap.size()), option.rect);
    if (image.isEmpty())
        return;

    // Cells at large scales are taller than a fill may be (see PaintBands.h); the bands reach a
    // little past the cell for the shadow.
    paintInBands(*painter, option.rect.adjusted(-8, -8, 8, 8), kShapeBandRows, [&] {
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected) {
            QColor highlight = option.palette.color(QPalette::Highlight);
            highlight.setAlpha(120);
            QPainterPath band;
            const QRectF frame = ThumbGeometry::backgroundFrame(cell, image) & QRectF(option.rect);
            band.addRoundedRect(frame.adjusted(2, 0, -2, 0), 6, 6);
            painter->fillPath(band, highlight);
        }
        if (cover.ready && m_shadowsOn)
            paintShadow(*painter, image);
        const QSizeF natural = QSizeF(cover.pixmap.size()) / ratio;
        if (ratio == 1.0 && std::abs(natural.width() - image.width()) <= 1 &&
            std::abs(natural.height() - image.height()) <= 1) {
            painter->drawPixmap(image.topLeft(), cover.pixmap);
        } else {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(image, cover.pixmap, QRectF(cover.pixmap.rect()));
        }
    });
}

void ThumbDelegate::paintShadow(QPainter& painter, const QRectF& imageFrame) const
{
    // A blur of radius 4 cast down and to the right, built from a few translucent rings, then the
    // dark frame itself, one pixel round the cover.
    const QRectF frame = ThumbGeometry::shadowFrame(imageFrame);
    const QRectF cast = frame.translated(2, 2);
    for (int ring = 4; ring >= 1; --ring)
        painter.fillRect(cast.adjusted(-ring, -ring, ring, ring), QColor(0, 0, 0, 22));
    painter.setBrush(QColor(0, 0, 0, 204));
    QPen border(QColor(0, 0, 0, 204));
    border.setWidthF(0.7);
    painter.setPen(border);
    painter.drawRect(frame);
}

} // namespace cv

#include "moc_ThumbDelegate.cpp"
