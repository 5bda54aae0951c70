#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>

namespace cv
{

// The fill of chart element `index`: a colour that looks picked at random but is the same for
// that position every time, so a slice or bar keeps its colour while values change. It runs
// to a darker shade between `from` and `to`.
QLinearGradient chartGradient(qsizetype index, QPointF from, QPointF to);

} // namespace cv
