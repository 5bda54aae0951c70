/*
 * Computes the rectangles of a thumbnail cell and holds the scale they are built from. A cell
 * frame is narrowed to an inset and then to a box, the cover is fitted into that box, and the
 * highlight and shadow frames are derived from the cover. ThumbnailScale replaces unusable scales
 * before they reach this arithmetic.
 */
#include "mainwindow/covers/ThumbGeometry.h"

#include <cmath>

namespace cv::ThumbGeometry
{

namespace
{

constexpr double kCellSide = 100.0;
constexpr double kTileWidth = 458.0;
constexpr double kTileExtraHeight = 20.0;
constexpr double kCellMargin = 6.0;
constexpr double kShadowDrop = 5.0;
constexpr double kBoxMargin = 4.0;
constexpr double kCoverShare = 0.87;
constexpr double kCoverDrop = 0.12;

} // namespace

QSizeF cellSize(double scale)
{
    return {kCellSide * scale, kCellSide * scale};
}

QSizeF shelfTileSize(double scale)
{
    // The extra 20 does not grow with the scale: at 1.5 a tile is 687 by 170.
    return {kTileWidth * scale, std::floor(kCellSide * scale + kTileExtraHeight)};
}

QRectF imageInsetFrame(const QRectF& cellFrame)
{
    QRectF inset = cellFrame.adjusted(kCellMargin, kCellMargin, -kCellMargin, -kCellMargin);
    inset.setY(inset.y() + kShadowDrop); // moves the top edge: the height shrinks by the same
    return inset;
}

QRectF imageFrame(const QRectF& cellFrame, const QSizeF& imageSize)
{
    // Also keeps the aspect ratio below from dividing by zero.
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return {};
    const QRectF box =
        imageInsetFrame(cellFrame).adjusted(kBoxMargin, kBoxMargin, -kBoxMargin, -kBoxMargin);
    // A box without width would give a negative cover; it is as unusable as one without height.
    if (box.height() <= 0 || box.width() <= 0)
        return {};

    const double aspect = imageSize.width() / imageSize.height();
    double x = box.x();
    double width = 0;
    double height = 0;
    // A 100-pixel cell at the origin has an 80 by 75 box at (10, 15). A 200 by 300 image is
    // narrower than that, so its height becomes 65.25 and its width 43.5, and the result is 44 by
    // 66 at (28, 24).
    if (box.width() / box.height() > aspect) {
        height = box.height() * kCoverShare;
        width = aspect * height;
        x = box.x() + (box.width() - width) * 0.5;
    } else {
        width = box.width() * kCoverShare;
        height = width / aspect;
    }
    const double y = box.y() + box.height() * kCoverDrop;
    return {std::floor(x), std::floor(y), std::ceil(width), std::ceil(height)};
}

QRectF backgroundFrame(const QRectF& cellFrame, const QRectF& imageFrame)
{
    // The 28 is the 20 above the cover plus the 8 below it.
    return {cellFrame.x(), imageFrame.y() - 20.0, cellFrame.width(), imageFrame.height() + 28.0};
}

QRectF shadowFrame(const QRectF& imageFrame)
{
    return {std::ceil(imageFrame.x() - 1), std::ceil(imageFrame.y() - 1),
            std::ceil(imageFrame.width() + 2), std::ceil(imageFrame.height() + 2)};
}

} // namespace cv::ThumbGeometry

namespace cv
{

namespace
{

double sanitized(double scale)
{
    return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

} // namespace

ThumbnailScale::ThumbnailScale(double initial)
    : m_value(sanitized(initial))
{
}

bool ThumbnailScale::set(double scale)
{
    scale = sanitized(scale);
    // Compared after the clean-up, so NaN or a negative scale counts as 1.0 and is always applied.
    if (scale != 1.0 && scale == m_value)
        return false;
    m_value = scale;
    return true;
}

bool ThumbnailScale::capForShelf()
{
    // set() runs only above the maximum, where the value is sure to differ: 5.0 becomes 4.0 and
    // answers true, while 4.0 stays and answers false.
    return m_value > kMaximum && set(kMaximum);
}

} // namespace cv
