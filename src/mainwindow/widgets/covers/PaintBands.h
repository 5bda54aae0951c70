#pragma once

#include <QPainter>
#include <QRect>

#include <algorithm>

namespace cv
{

// Qt's raster engine hands every batch of more than about 96 spans to the application-wide
// thread pool in slices and blocks until all are done. On a busy machine the pool's threads wait
// for a core, and the GUI thread waits with them: a cover view would stall for tens of
// milliseconds on a fill that takes one. Painting `area` in bands of `rows` rows keeps every
// batch on the painting thread: a plain fill gives one span a row, an antialiased or transformed
// shape up to about three (its edges), so 64 and 24 rows are safe. `paint` is called once a band
// and must draw the same each time.
inline constexpr int kPlainBandRows = 64;
inline constexpr int kShapeBandRows = 24;

template <typename Paint>
void paintInBands(QPainter& painter, const QRect& area, int rows, Paint&& paint)
{
    for (int top = area.top(); top <= area.bottom(); top += rows) {
        painter.save();
        painter.setClipRect(
            QRect(area.left(), top, area.width(), std::min(rows, area.bottom() + 1 - top)),
            Qt::IntersectClip);
        paint();
        painter.restore();
    }
}

} // namespace cv
