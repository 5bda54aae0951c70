/*
 * Computes where the parts of pie and bar charts go, without painting anything; text sizes come in
 * through the measuring callbacks. For a pie, each value becomes a slice that starts where the
 * previous one ended, and its label is pushed outwards from the rim and then kept inside the
 * bounds. For bars, the value scale is settled first and the bars are placed with it. The
 * remaining bar methods read the stored scale and plot rectangle, so they need a computed chart.
 */
#include "folders/ChartGeometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace cv
{

namespace
{

constexpr double kPieInset = 50;
constexpr double kLabelGap = 10;

// Screen y grows downwards, so angles start at three o'clock and run clockwise: 90 degrees is
// straight below the centre.
QPointF pointOnCircle(const QPointF& centre, double radius, double degrees)
{
    const double radians = qDegreesToRadians(degrees);
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

QRectF centredSquare(const QRectF& rect)
{
    const double side = std::min(rect.width(), rect.height());
    return QRectF(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side,
                  side);
}

// Half-open halves, so that a point on the middle line belongs to exactly one quarter.
PieGeometry::Section sectionOf(const QRectF& bounds, const QPointF& point)
{
    if (point.x() < bounds.left() || point.x() >= bounds.right() || point.y() < bounds.top() ||
        point.y() >= bounds.bottom())
        return PieGeometry::None;
    const bool left = point.x() < bounds.left() + bounds.width() / 2;
    const bool top = point.y() < bounds.top() + bounds.height() / 2;
    if (top)
        return left ? PieGeometry::TopLeft : PieGeometry::TopRight;
    return left ? PieGeometry::BottomLeft : PieGeometry::BottomRight;
}

// Moves the label away from the pie, so that its corner nearest the anchor stays one gap off in
// both directions. In the top left quarter, an anchor at (100, 100) and a 40 by 20 label give (50,
// 70), which puts the label's bottom right corner at (90, 90).
QPointF labelPosition(PieGeometry::Section section, const QPointF& anchor, const QSizeF& size)
{
    switch (section) {
    case PieGeometry::TopLeft:
        return {anchor.x() - (size.width() + kLabelGap), anchor.y() - (size.height() + kLabelGap)};
    case PieGeometry::TopRight:
        return {anchor.x() + kLabelGap, anchor.y() - (size.height() + kLabelGap)};
    case PieGeometry::BottomLeft:
        return {anchor.x() - (size.width() + kLabelGap), anchor.y() + kLabelGap};
    case PieGeometry::BottomRight:
        return {anchor.x() + kLabelGap, anchor.y() + kLabelGap};
    case PieGeometry::None:
        break;
    }
    return anchor;
}

// The high limit is applied last and wins when the length does not fit: a length of 120 between 0
// and 100 starts at -20.
double clampInto(double start, double length, double low, double high)
{
    start = std::max(start, low);
    if (start + length > high)
        start = high - length;
    return start;
}

// Qt's arcs run counter-clockwise on screen for positive angles; ours run clockwise.
void arcTo(QPainterPath& path, const QRectF& square, double from, double to)
{
    // Qt takes a start angle and a sweep, not an end angle, hence the difference.
    path.arcTo(square, -from, -(to - from));
}

} // namespace

PieGeometry PieGeometry::compute(const QRectF& bounds, const QList<double>& values,
                                 const QStringList& names, const ChartTextMeasure& measure)
{
    PieGeometry pie;
    pie.pieSquare = centredSquare(bounds.adjusted(kPieInset, kPieInset, -kPieInset, -kPieInset));
    pie.centre = pie.pieSquare.center();
    pie.radius = pie.pieSquare.width() / 2;
    if (values.isEmpty())
        return pie;
    double sum = 0;
    for (const double value : values)
        sum += value;
    // Without this the division below would be by zero; the caller still gets the circle, but no
    // slices or labels.
    if (sum == 0)
        return pie;

    // Values 1 and 3 give 90 degrees per unit, so slices of 90 and 270. The cap takes effect only
    // for a positive sum below 1: a sum of 0.5 fills 180 degrees and leaves the rest of the circle
    // open.
    const double degreesPerUnit = std::min(360.0, 360.0 / sum);
    double start = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        Slice slice;
        slice.startAngle = start;
        slice.endAngle = start + values[i] * degreesPerUnit;
        const double middle = start + (slice.endAngle - start) * 0.5;
        slice.labelAnchor = pointOnCircle(pie.centre, pie.radius, middle);
        // A single slice is the whole disc, without a seam to the centre.
        slice.outline.moveTo(values.size() == 1 ? pie.centre + QPointF(pie.radius, 0) : pie.centre);
        // arcTo first draws a line from the current point to the start of the arc, which makes the
        // slice's first straight edge; closing the subpath makes the second.
        arcTo(slice.outline, pie.pieSquare, start, middle);
        arcTo(slice.outline, pie.pieSquare, middle, slice.endAngle);
        slice.outline.closeSubpath();

        Label label;
        label.text = i < names.size() ? names[i] : QString();
        label.size = measure ? measure(label.text) : QSizeF();
        label.section = sectionOf(bounds, slice.labelAnchor);
        const QPointF placed = labelPosition(label.section, slice.labelAnchor, label.size);
        label.position = {
            clampInto(placed.x(), label.size.width(), bounds.left(), bounds.right()),
            clampInto(placed.y(), label.size.height(), bounds.top(), bounds.bottom())};

        pie.slices.push_back(std::move(slice));
        pie.labels.push_back(std::move(label));
        start = pie.slices.back().endAngle;
    }
    return pie;
}

// The space for the value texts is taken from the left, so the plot narrows as they widen. A 400
// by 300 rectangle at the origin with texts 20 wide gives x 75.5, y 20.5, width 305 and height
// 130. The half pixel centres thin lines on a pixel.
QRectF BarGeometry::plotRect(const QRectF& r, double maxValueSize)
{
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
    double largest = 0;
    for (const double value : values)
        largest = std::max(largest, value);
    chart.maxValue = int(largest);
    chart.maxValueSize = measureValue ? measureValue(QString::number(chart.maxValue)).width() : 0;
    chart.graphRect = plotRect(enclosing, chart.maxValueSize);
    // The scale comes from the enclosing rectangle, but the bars stand in their own one; both
    // leave the same room for the value texts.
    const QRectF ownPlot = plotRect(own, chart.maxValueSize);
    chart.firstXCoordinate = ownPlot.x() + 10;
    chart.baseline = ownPlot.y() + ownPlot.height();
    if (values.isEmpty())
        return chart;

    const double usable = chart.graphRect.height() - 5;
    // Both conditions guard the divisions below: 20 of usable height gives at least one ruler, and
    // a positive maximum gives a step of at least 1. With 100 usable and a maximum of 12 there is
    // room for 5 rulers, the step is 3, 4 rules are needed, and they stand 25 apart, about 8.33
    // per unit.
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

// The first index and the one past the last bar to draw. Scrolled by 2.5 pitches with a plot 4
// pitches wide, the result is 2 and 7; the extra one covers the bar cut off at the right edge.
// Past the last bar both become the bar count, an empty range.
std::pair<qsizetype, qsizetype> BarGeometry::visibleBars(double dirtyX) const
{
    const qsizetype count = qsizetype(bars.size());
    const qsizetype first = std::max<qsizetype>(0, qsizetype(std::floor(dirtyX / kBarPitch)));
    const qsizetype last =
        std::min<qsizetype>(count, first + qsizetype(std::ceil(graphRect.width() / kBarPitch)) + 1);
    return {std::min(first, count), last};
}

// The text is centred on its x position and ends about 2 above the height the value reaches,
// measured from the bottom of graphRect rather than from baseline.
QPointF BarGeometry::valueTextPosition(qsizetype index, double value, const QSizeF& textSize) const
{
    return {std::floor(double(index) * kBarPitch + maxValueSize + 80 - 0.5 * textSize.width()) +
                0.5,
            std::floor(graphRect.y() + graphRect.height() - value * pixelsPerUnit -
                       (textSize.height() + 2)) +
                0.5};
}

// Lines count from the top. The 5 is the same that compute() takes off the usable height, so line
// rulesNeeded falls on the bottom of graphRect, give or take the rounding.
double BarGeometry::gridLineY(int line) const
{
    return std::ceil(line * heightStep + graphRect.y() + 5) + 0.5;
}

} // namespace cv
