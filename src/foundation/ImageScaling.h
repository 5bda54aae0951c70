#pragma once

#include <QImage>
#include <QPainter>
#include <QSize>

namespace cv
{

// `image` scaled down, keeping its proportions, to fit inside `target`, each side rounded to the
// nearest pixel (and at least one). An image smaller than the target on both sides is returned
// as it is: images are never enlarged. The copy is drawn with smooth interpolation, `mode` and
// `opacity` (0 to 1). A null image, or a target without area, gives a null image.
QImage imageScaledToFitSize(const QImage& image, const QSize& target,
                            QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver,
                            qreal opacity = 1.0);

} // namespace cv
