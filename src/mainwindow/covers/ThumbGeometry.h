#pragma once

#include <QRectF>
#include <QSizeF>

// Where a thumbnail cell draws its cover, its shadow and its shelf board. Rectangles are in the
// thumbnail view's coordinates (x, y, width, height); everything here is arithmetic only, so the
// delegate and the tests share one definition.
namespace cv::ThumbGeometry
{

// A cell at scale s is 100·s pixels square.
QSizeF cellSize(double scale);

// The shelf board behind the cells is tiled at 458·s by floor(100·s + 20).
QSizeF shelfTileSize(double scale);

// The cell frame less a 6-pixel margin, with 5 more taken off the top for the shadow's offset.
QRectF imageInsetFrame(const QRectF& cellFrame);

// The cover's rectangle for an image of `imageSize` in `cellFrame`: 87 % of the inner box on its
// limiting side, centred across when the box is the wider, 12 % down from the box's top; edges
// on whole pixels. A zero rectangle when the image has no area or the cell is too small.
QRectF imageFrame(const QRectF& cellFrame, const QSizeF& imageSize);

// The band behind the cover that the selection highlight fills: the cell's width, from 20 above
// the cover to 8 below it.
QRectF backgroundFrame(const QRectF& cellFrame, const QRectF& imageFrame);

// The dark frame that casts the cover's shadow: the cover grown by one pixel on each side.
QRectF shadowFrame(const QRectF& imageFrame);

} // namespace cv::ThumbGeometry

namespace cv
{

// The thumbnail scale chosen with the size slider. Setting the scale it already has is a no-op
// except for 1.0, which is always applied again (a reset); the shelf board caps it at 4.0.
class ThumbnailScale
{
public:
    static constexpr double kMaximum = 4.0;

    explicit ThumbnailScale(double initial = 1.0);

    double value() const { return m_value; }

    // Answers whether the scale was applied: the caller then stores it, resizes the cells and
    // redraws. A scale that is not a positive number (a damaged preference) counts as 1.0.
    bool set(double scale);

    // The shelf update: a scale above the maximum is brought down to it. Answers whether it was.
    bool capForShelf();

    QSizeF cellSize() const { return ThumbGeometry::cellSize(m_value); }
    QSizeF shelfTileSize() const { return ThumbGeometry::shelfTileSize(m_value); }

private:
    double m_value;
};

} // namespace cv
