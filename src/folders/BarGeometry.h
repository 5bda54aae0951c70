#pragma once

#include "folders/ChartGeometry.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace cv
{

// The geometry of the statistics bar chart: 40 pixels per bar, a value grid on the left and
// room below the baseline for slanted names. The chart is as wide as all its bars need and
// scrolls inside its enclosing view.
struct BarGeometry {
    static constexpr double kBarPitch = 40;
    static constexpr double kBarWidth = 30;

    struct Bar {
        QRectF rect;        // the bar's outline; zero height for a value of 0
        QPointF nameOrigin; // under the bar's centre on the baseline
        QSizeF nameSize;
    };

    int maxValue = 0;
    double maxValueSize = 0; // width of the largest value's text
    QRectF graphRect;        // the plotting area, from the enclosing view's bounds
    int maxRulers = 0;
    int ruleStep = 0;
    int rulesNeeded = 0; // 0: no grid and no bars
    double heightStep = 0;
    double pixelsPerUnit = 0;
    double firstXCoordinate = 0;
    double baseline = 0;
    std::vector<Bar> bars;

    // The plotting area inside rectangle `r` for a largest value text `maxValueSize` wide.
    static QRectF plotRect(const QRectF& r, double maxValueSize);

    // `enclosing` is the visible area of the scroll view, `own` the chart's own bounds.
    // `measureValue` measures value texts in the default font, `measureName` names in the
    // font of the names.
    static BarGeometry compute(const QRectF& enclosing, const QRectF& own,
                               const QList<double>& values, const QStringList& names,
                               const ChartTextMeasure& measureValue,
                               const ChartTextMeasure& measureName);

    // The width the chart needs for `count` bars.
    double minFrameWidth(qsizetype count) const;
    // The first and one past the last bar inside a dirty area starting at `dirtyX`.
    std::pair<qsizetype, qsizetype> visibleBars(double dirtyX) const;
    // Where a bar's value text of that size sits, centred just above the bar.
    QPointF valueTextPosition(qsizetype index, double value, const QSizeF& textSize) const;
    // The y of grid line `line` (0 is the top line, carrying the largest grid value).
    double gridLineY(int line) const;
    // The value written at grid line `line`.
    int gridValue(int line) const { return (rulesNeeded - line) * ruleStep; }
};

} // namespace cv
