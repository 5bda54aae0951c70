#pragma once

#include "folders/BarGeometry.h"

#include <QFont>
#include <QWidget>

namespace cv
{

// The statistics bar chart: a value grid, one bar per value with its count above it and its
// name slanting below the axis. It lives in a scroll area and grows as wide as its bars need;
// the axis and grid stay at the visible area's left while the bars scroll.
class BarChartView : public QWidget
{
    Q_OBJECT

public:
    explicit BarChartView(QWidget* parent = nullptr);

    // Names first, then values, as the statistics give them. Resizes the chart.
    void setSegments(const QList<double>& values, const QStringList& names);
    const BarGeometry& barGeometry() const { return m_geometry; }

    // The scroll area's viewport once the chart is placed in one, else the chart itself.
    QRectF enclosingBounds() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recompute();
    void fitWidth();
    QRectF visibleArea() const;
    void drawGrid(QPainter& painter, const QRectF& plot) const;
    void drawBars(QPainter& painter, const QRectF& plot, qsizetype first, qsizetype last) const;
    void drawNames(QPainter& painter, const QRectF& plot, qsizetype first, qsizetype last) const;

    QList<double> m_values;
    QStringList m_names;
    QFont m_valueFont;
    QFont m_barValueFont;
    QFont m_nameFont;
    BarGeometry m_geometry;
    QWidget* m_watchedViewport = nullptr;
};

} // namespace cv
