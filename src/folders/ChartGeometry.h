#pragma once

#include <QSizeF>
#include <QString>

#include <functional>

namespace cv
{

// The size a text takes in the chart's font; the views measure with their fonts, tests with
// fixed sizes.
using ChartTextMeasure = std::function<QSizeF(const QString& text)>;

// Charts lower than this draw nothing: there is no room for the labels.
inline constexpr double kChartMinimumHeight = 195.0;

inline bool chartDrawsNothing(double height)
{
    return height < kChartMinimumHeight;
}

} // namespace cv
