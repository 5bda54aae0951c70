/*
 * Works out where the slices and labels of a pie chart go, without drawing anything. compute fits
 * a square into the view, then walks the values with a running angle, and each value adds one
 * slice and one label, so both lists share the index of the values. A label starts from the middle
 * of its slice's arc, is moved outwards according to the quarter of the view that point lies in,
 * and is finally pushed back inside the view.
 */
#include "folders/PieGeometry.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace cv
{

namespace
{

constexpr double kPieInset = 50;
constexpr double kLabelGap = 10;

QPointF pointOnCircle(const QPointF& centre, double radius, double degrees)
{
    // With y growing downwards, a larger angle moves clockwise: 90 degrees is the lowest point of
    // the circle.
    const double radians = qDegreesToRadians(degrees);
    return centre + QPointF(radius * std::cos(radians), radius * std::sin(radians));
}

QRectF centredSquare(const QRectF& rect)
{
    // For a view of 300 by 200 at the origin, the inset leaves 200 by 100, so the square has side
    // 100 and starts at (100, 50), and the pie's radius is 50.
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

QPointF labelPosition(PieGeometry::Section section, const QPointF& anchor, const QSizeF& size)
{
    switch (section) {
    case PieGeometry::TopLeft:
        // The position is the text's top-left corner, so going left or up must also cover the
        // text's own size. With the anchor at (100, 100) and a text of 40 by 12, this gives (50,
        // 78).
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

double clampInto(double start, double length, double low, double high)
{
    // The upper limit is applied last, so a text longer than the range ends at `high` and begins
    // before `low`. With a start of 90, a length of 30 and a `high` of 100, the result is 70.
    start = std::max(start, low);
    if (start + length > high)
        start = high - length;
    return start;
}

// Qt's arcs run counter-clockwise on screen for positive angles; ours run clockwise.
void arcTo(QPainterPath& path, const QRectF& square, double from, double to)
{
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
    // A sum of 0 would make the division below meaningless.
    if (sum == 0)
        return pie;

    // Values 1 and 3 give 90 degrees per unit and fill the circle. A single value of 0.5 would
    // give 720, is capped at 360 and so fills only 180 degrees.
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
        // The two halves meet exactly at the label anchor. The first arcTo also draws the straight
        // edge from the centre to the start of the arc, and closeSubpath draws the one back.
        arcTo(slice.outline, pie.pieSquare, start, middle);
        arcTo(slice.outline, pie.pieSquare, middle, slice.endAngle);
        slice.outline.closeSubpath();

        Label label;
        // With fewer names than values the label is still added, with empty text, to keep the
        // lists parallel.
        label.text = i < names.size() ? names[i] : QString();
        label.size = measure ? measure(label.text) : QSizeF();
        label.section = sectionOf(bounds, slice.labelAnchor);
        const QPointF placed = labelPosition(label.section, slice.labelAnchor, label.size);
        label.position = {
            clampInto(placed.x(), label.size.width(), bounds.left(), bounds.right()),
            clampInto(placed.y(), label.size.height(), bounds.top(), bounds.bottom())};

        pie.slices.push_back(std::move(slice));
        pie.labels.push_back(std::move(label));
        // The local slice has been moved from, so the angle is read from the stored one. Starting
        // exactly at the previous end leaves no gap between slices.
        start = pie.slices.back().endAngle;
    }
    return pie;
}

} // namespace cv
