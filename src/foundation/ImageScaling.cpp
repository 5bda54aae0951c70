/*
 * Shrinks an image by one common factor for both sides and paints it onto a fresh transparent
 * canvas of the resulting size.
 */
#include "foundation/ImageScaling.h"

#include <algorithm>
#include <cmath>

namespace cv
{

namespace
{

int scaledSide(int side, double factor)
{
    // A very thin image could round to 0, and a QImage without width or height is null.
    return std::max(1, static_cast<int>(std::lround(side * factor)));
}

} // namespace

QImage imageScaledToFitSize(const QImage& image, const QSize& target,
                            QPainter::CompositionMode mode, qreal opacity)
{
    if (image.isNull() || target.isEmpty())
        return {};
    if (target.width() > image.width() && target.height() > image.height())
        return image;

    // The smaller ratio makes both sides fit: 400x200 into 100x100 gives min(0.25, 0.5), so
    // 100x50.
    const double factor =
        std::min(double(target.width()) / image.width(), double(target.height()) / image.height());
    const QSize size(scaledSide(image.width(), factor), scaledSide(image.height(), factor));

    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, which the composition mode would blend into the
    // result.
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(mode);
    painter.setOpacity(opacity);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return scaled;
}

} // namespace cv
