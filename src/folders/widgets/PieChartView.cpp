/*
 * Draws a pie chart with labelled slices from values and names. The layout is computed by
 * PieGeometry whenever the segments or the widget's size change, and is kept in m_geometry;
 * paintEvent() only draws what is stored there. Label sizes are measured with the same font that
 * paints them, so a change of m_labelFont needs a new recompute().
 */
#include "folders/widgets/PieChartView.h"

#include "folders/widgets/ChartColours.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <vector>

namespace cv
{

namespace
{

// How far below the pie's centre, in pixels, all leader lines meet.
constexpr double kLeaderDrop = 30;

// The box corner that faces the pie.
QPointF leaderStart(const QRectF& box, PieGeometry::Section section)
{
    switch (section) {
    case PieGeometry::TopLeft:
        return box.bottomRight();
    case PieGeometry::TopRight:
        return box.bottomLeft();
    case PieGeometry::BottomLeft:
        return box.topRight();
    case PieGeometry::BottomRight:
        return box.topLeft();
    case PieGeometry::None:
        break;
    }
    return box.topLeft();
}

} // namespace

PieChartView::PieChartView(QWidget* parent)
    : QWidget(parent)
{
    m_labelFont.setPixelSize(12);
    setFocusPolicy(Qt::StrongFocus);
}

void PieChartView::setSegments(const QList<double>& values, const QStringList& names)
{
    m_names = names;
    m_values = values;
    recompute();
    update();
}

void PieChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout is fitted to the widget's rectangle, so a new size makes the stored one stale.
    recompute();
}

void PieChartView::recompute()
{
    const QFontMetricsF metrics(m_labelFont);
    // Passes the bare text size; labelBox() adds the margin around it later.
    m_geometry = PieGeometry::compute(QRectF(rect()), m_values, m_names, [&](const QString& text) {
        return QSizeF(metrics.horizontalAdvance(text), metrics.height());
    });
}

void PieChartView::paintEvent(QPaintEvent*)
{
    if (chartDrawsNothing(height()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_labelFont);

    // The disc with a soft shadow below and to the right.
    painter.setPen(Qt::NoPen);
    // The rings grow the disc by 10, 7.5, 5 and 2.5 pixels on each side. Being translucent, they
    // add up where they overlap, so the shadow is darkest inside and fades outwards.
    for (int ring = 4; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, 40));
        painter.drawEllipse(m_geometry.pieSquare.translated(5, 5).adjusted(-ring * 2.5, -ring * 2.5,
                                                                           ring * 2.5, ring * 2.5));
    }
    painter.setBrush(Qt::black);
    painter.drawEllipse(m_geometry.pieSquare);

    // The leader lines first, so that the slices cover their inner part; the labels last, so
    // that a label pushed over the disc by the view's edge is read whole, not hidden by slices.
    const QPointF leaderEnd = m_geometry.centre + QPointF(0, kLeaderDrop);
    // Each box is computed once and kept under its label's index, so the leader line and the box
    // drawn later share the same corner.
    std::vector<QRectF> boxes;
    boxes.reserve(m_geometry.labels.size());
    painter.setPen(QPen(Qt::white, 1.0));
    for (const PieGeometry::Label& label : m_geometry.labels) {
        boxes.push_back(labelBox(label));
        painter.drawLine(leaderStart(boxes.back(), label.section), leaderEnd);
    }

    for (size_t i = 0; i < m_geometry.slices.size(); ++i) {
        const QPainterPath& outline = m_geometry.slices[i].outline;
        const QRectF area = outline.boundingRect();
        // The gradient runs from the left to the right edge of the slice's own bounding box, not
        // across the whole pie.
        painter.fillPath(outline, chartGradient(qsizetype(i), area.topLeft(), area.topRight()));
        painter.strokePath(outline, QPen(Qt::white, 1.0));
    }

    for (size_t i = 0; i < m_geometry.labels.size(); ++i) {
        const QRectF& box = boxes[i];
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawRect(box);
        painter.setPen(QPen(Qt::white, 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        painter.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignCenter, m_geometry.labels[i].text);
    }
}

QRectF PieChartView::labelBox(const PieGeometry::Label& label)
{
    // Adds a margin of 2 on each side, which the text drawing takes off again, and puts the edges
    // on half pixels so that a one-pixel outline fills whole pixels. For x 10.3 and width 30.2,
    // the left edge is floor(8.3) - 0.5 = 7.5 and the width ceil(34.2) = 35, so the right edge is
    // 42.5.
    return QRectF(std::floor(label.position.x() - 2) - 0.5, std::floor(label.position.y() - 2) - 0.5,
                  std::ceil(label.size.width() + 4), std::ceil(label.size.height() + 4));
}

} // namespace cv

#include "moc_PieChartView.cpp"
