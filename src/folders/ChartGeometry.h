#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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

// The geometry of the statistics pie, computed once per change of values or size. Coordinates
// grow downwards; angles are degrees from the positive x axis, so slices follow one another
// clockwise on screen from the 3 o'clock position.
struct PieGeometry {
    struct Slice {
        double startAngle = 0;
        double endAngle = 0;
        QPointF labelAnchor; // the outline's point in the middle of the slice's arc
        QPainterPath outline;
    };
    // Sections of the view by the quarter that holds a label's anchor.
    enum Section { None = 0, TopLeft = 1, TopRight = 2, BottomLeft = 3, BottomRight = 4 };
    struct Label {
        QString text;
        QPointF position; // top-left corner of the text
        QSizeF size;
        Section section = None;
    };

    QRectF pieSquare;
    QPointF centre;
    double radius = 0;
    std::vector<Slice> slices;
    std::vector<Label> labels;

    // Nothing but the disc is drawn without values or when they sum to 0. Values below 1 in
    // total fill only their share of the circle (360 degrees per unit at most).
    static PieGeometry compute(const QRectF& bounds, const QList<double>& values,
                               const QStringList& names, const ChartTextMeasure& measure);
};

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
