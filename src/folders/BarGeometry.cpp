/*
 * Lays out a bar chart from its values and the rectangles it is drawn in. compute() works in a
 * fixed order: the width of the largest value's text sets the left margin, the margin sets the
 * plot areas, and the plot height sets the grid scale that gives the bars their heights. The scale
 * comes from the enclosing view, the bar positions from the chart's own bounds. The other methods
 * read these results, so they need a computed object.
 */
#include "folders/BarGeometry.h"

#include <algorithm>
#include <cmath>

namespace cv
{

QRectF BarGeometry::plotRect(const QRectF& r, double maxValueSize)
{
    // For a 400 x 300 rectangle at 0,0 and a value text 20 wide, the plot starts at 75.5, 20.5 and
    // measures 305 x 130. The half pixels put one-pixel lines on pixel centres.
    const QRectF inset = r.adjusted(20, 20, -20, -20);
    return QRectF(std::floor(inset.x()) + 0.5 + 30 + maxValueSize + 5, std::floor(inset.y()) + 0.5,
                  std::ceil(inset.width()) - 30 - maxValueSize - 5,
                  std::ceil(inset.height()) - 10 - 120);
}

BarGeometry BarGeometry::compute(const QRectF& enclosing, const QRectF& own,
                                 const QList<double>& values, const QStringList& names,
                                 const ChartTextMeasure& measureValue,
                                 const ChartTextMeasure& measureName)
{
    BarGeometry chart;
    // Starting from 0 keeps the maximum from going negative; the fraction is cut below, so 7.8
    // gives 7.
    double largest = 0;
    for (const double value : values)
        largest = std::max(largest, value);
    chart.maxValue = int(largest);
    chart.maxValueSize = measureValue ? measureValue(QString::number(chart.maxValue)).width() : 0;
    chart.graphRect = plotRect(enclosing, chart.maxValueSize);
    const QRectF ownPlot = plotRect(own, chart.maxValueSize);
    chart.firstXCoordinate = ownPlot.x() + 10;
    chart.baseline = ownPlot.y() + ownPlot.height();
    if (values.isEmpty())
        return chart;

    const double usable = chart.graphRect.height() - 5;
    // At least 20 pixels are needed for one rule, which also keeps the divisions below from
    // dividing by 0. With usable 125 and a maximum of 50: 6 rules fit, the step is 9, 6 rules are
    // needed and each is about 20.8 pixels high. Otherwise pixelsPerUnit stays 0 and the bars are
    // flat.
    if (chart.maxValue > 0 && usable >= 20) {
        chart.maxRulers = int(std::floor(usable / 20));
        chart.ruleStep = int(std::ceil(double(chart.maxValue) / chart.maxRulers));
        chart.rulesNeeded = int(std::ceil(double(chart.maxValue) / chart.ruleStep));
        chart.heightStep = usable / chart.rulesNeeded;
        chart.pixelsPerUnit = chart.heightStep / chart.ruleStep;
    }

    for (qsizetype i = 0; i < values.size(); ++i) {
        const double height = chart.pixelsPerUnit * values[i];
        const double left = std::floor(double(i) * kBarPitch + chart.firstXCoordinate) + 0.5;
        const double top = std::floor(chart.baseline - height) + 0.5;
        Bar bar;
        bar.rect = QRectF(QPointF(left, top), QPointF(left + kBarWidth, chart.baseline));
        bar.nameOrigin = QPointF(left + kBarWidth / 2, chart.baseline);
        // Names may be fewer than values; a bar without one measures an empty text.
        const QString name = i < names.size() ? names[i] : QString();
        bar.nameSize = measureName ? measureName(name) : QSizeF();
        chart.bars.push_back(bar);
    }
    return chart;
}

double BarGeometry::minFrameWidth(qsizetype count) const
{
    return graphRect.x() + (double(count) * kBarPitch + 20 + 10);
}

std::pair<qsizetype, qsizetype> BarGeometry::visibleBars(double dirtyX) const
{
    const qsizetype count = qsizetype(bars.size());
    const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor(dirtyX / kBarPitch)));
    const qsizetype last =
        std::min<qsizetype>(count, first + qsizetype(std::ceil(graphRect.width() / kBarPitch)) + 1);
    // A start beyond the last bar gives {count, count}, an empty range.
    return {std::min(first, count), last};
}

QPointF BarGeometry::valueTextPosition(qsizetype index, double value, const QSizeF& textSize) const
{
    // With the chart's own x at 0, the first bar's centre lies at maxValueSize + 80: 20 inset, 30
    // and 5 margin, 10 before the bar and half its width of 30.
    return {std::floor(double(index) * kBarPitch + maxValueSize + 80 - 0.5 * textSize.width()) +
                0.5,
            std::floor(graphRect.y() + graphRect.height() - value * pixelsPerUnit -
                       (textSize.height() + 2)) +
                0.5};
}

double BarGeometry::gridLineY(int line) const
{
    // The 5 matches the 5 pixels compute() took off the usable height, so the last line lands at
    // the bottom of the plot.
    return std::ceil(line * heightStep + graphRect.y() + 5) + 0.5;
}

} // namespace cv
