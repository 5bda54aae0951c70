/*
 * Paints a bar chart that scrolls inside a viewport while its axis and grid keep to the visible
 * left edge. New data or a resized viewport runs fitWidth() and then recompute(), in that order,
 * because the geometry is laid out over the width just set. Painting reads the cached geometry and
 * shifts only the plot frame by the scroll position, so scrolling needs no new layout. The fonts
 * used for measuring are the ones used for drawing, so each must change in both places.
 */
#include "folders/widgets/BarChartView.h"

#include "folders/widgets/ChartColours.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace cv
{

namespace
{

// Turns a vertical room into a length along text slanted at 60 degrees: 40 px of height hold 40 /
// 0.866, about 46 px of name.
constexpr double kSin60 = 0.8660254;

// The height is the font's line height whatever the text, so an empty name still measures one
// line.
QSizeF textSize(const QFont& font, const QString& text)
{
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

} // namespace

BarChartView::BarChartView(QWidget* parent)
    : QWidget(parent)
{
    m_valueFont.setPixelSize(12);
    m_barValueFont.setPixelSize(9);
    m_nameFont.setPixelSize(10);
    setFocusPolicy(Qt::StrongFocus);
}

QRectF BarChartView::enclosingBounds() const
{
    const QWidget* enclosing = parentWidget() ? parentWidget() : this;
    return QRectF(QPointF(0, 0), QSizeF(enclosing->size()));
}

// The part of the chart the scroll area shows, in the chart's coordinates.
QRectF BarChartView::visibleArea() const
{
    // A scrolled chart has a negative pos(): scrolled 120 px to the right, pos().x() is -120 and
    // the visible area starts at x = 120.
    const QRectF enclosing = enclosingBounds();
    if (parentWidget() == nullptr)
        return enclosing;
    return enclosing.translated(-pos());
}

void BarChartView::setSegments(const QList<double>& values, const QStringList& names)
{
    m_names = names;
    m_values = values;
    fitWidth();
    recompute();
    update();
}

// Makes the chart at least as wide as the viewport, and wider when the bars need it. Without a
// parent the size is left alone.
void BarChartView::fitWidth()
{
    // The parent is looked up on each call because the chart can be built first and put into a
    // scroll area later; the old viewport's filter goes before the new one is set.
    if (parentWidget() != nullptr && m_watchedViewport != parentWidget()) {
        if (m_watchedViewport != nullptr)
            m_watchedViewport->removeEventFilter(this);
        m_watchedViewport = parentWidget();
        m_watchedViewport->installEventFilter(this);
    }
    const QRectF enclosing = enclosingBounds();
    const QSizeF maxValueText = textSize(
        m_valueFont,
        QString::number(
            m_values.isEmpty() ? 0 : int(*std::max_element(m_values.begin(), m_values.end()))));
    const QRectF plot = BarGeometry::plotRect(enclosing, maxValueText.width());
    const double needed = plot.x() + (double(m_values.size()) * BarGeometry::kBarPitch + 20 + 10);
    const int width = int(std::ceil(std::max(needed, enclosing.width())));
    if (parentWidget() != nullptr)
        resize(width, int(enclosing.height()));
}

bool BarChartView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedViewport && event->type() == QEvent::Resize) {
        fitWidth();
        // resize() to an unchanged size sends no resize event, so the geometry is brought up to
        // date here as well.
        recompute();
    }
    return QWidget::eventFilter(watched, event);
}

void BarChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    recompute();
}

// Lays the bars out over the chart's full width in its own coordinates, independent of the scroll
// position.
void BarChartView::recompute()
{
    m_geometry = BarGeometry::compute(
        enclosingBounds(), QRectF(rect()), m_values, m_names,
        [this](const QString& text) { return textSize(m_valueFont, text); },
        [this](const QString& text) { return textSize(m_nameFont, text); });
}

void BarChartView::paintEvent(QPaintEvent* event)
{
    if (chartDrawsNothing(height()))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = BarGeometry::plotRect(visibleArea(), m_geometry.maxValueSize);

    // The left axis and the baseline over a faint plotting area.
    QPainterPath axes;
    axes.moveTo(plot.topLeft());
    axes.lineTo(plot.bottomLeft());
    axes.lineTo(plot.bottomRight());
    painter.strokePath(axes, QPen(Qt::white, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.fillRect(plot, QColor(255, 255, 255, 13));

    drawGrid(painter, plot);
    // The range is half open, first to last - 1. The clamp covers a chart placed right of the
    // viewport's left edge, where x would be negative.
    const auto [first, last] = m_geometry.visibleBars(std::max(0.0, visibleArea().x()));
    Q_UNUSED(event);
    if (m_geometry.rulesNeeded > 0)
        drawBars(painter, plot, first, last);
    drawNames(painter, plot, first, last);
}

void BarChartView::drawGrid(QPainter& painter, const QRectF& plot) const
{
    painter.setFont(m_valueFont);
    const QFontMetricsF metrics(m_valueFont);
    for (int line = 0; line < m_geometry.rulesNeeded; ++line) {
        const QString value = QString::number(m_geometry.gridValue(line));
        const QSizeF size(metrics.horizontalAdvance(value), metrics.height());
        const double lineY = std::ceil(line * m_geometry.heightStep + plot.y() + 5) + 0.5;
        // Right-aligns the labels 10 px left of the axis: a 20 px label with the axis at 40 starts
        // at 10.5.
        const QPointF textAt(std::ceil(plot.x() - 10 - size.width()) + 0.5,
                             std::ceil(lineY - 0.5 - 0.5 * size.height()) + 0.5);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(textAt, size), Qt::AlignLeft | Qt::AlignTop, value);
        painter.drawLine(QPointF(plot.x() - 5, lineY), QPointF(plot.x(), lineY));
        QPen dashed(QColor(255, 255, 255, 13), 1.0);
        dashed.setDashPattern({4, 4});
        dashed.setDashOffset(2);
        painter.setPen(dashed);
        painter.drawLine(QPointF(plot.x(), lineY), QPointF(plot.right(), lineY));
    }
}

void BarChartView::drawBars(QPainter& painter, const QRectF& plot, qsizetype first,
                            qsizetype last) const
{
    painter.save();
    // Keeps half-scrolled bars off the axis labels. The clip starts at 0 rather than at the plot's
    // top, so the value above a tall bar still shows.
    painter.setClipRect(QRectF(plot.x(), 0, plot.width(), plot.bottom() + 1));
    painter.setFont(m_barValueFont);
    const QFontMetricsF metrics(m_barValueFont);
    for (qsizetype i = first; i < last; ++i) {
        const QRectF bar = m_geometry.bars[size_t(i)].rect;
        painter.fillRect(bar, chartGradient(i, bar.bottomLeft(), bar.topRight()));
        painter.setPen(QPen(Qt::white, 1.0));
        painter.drawRect(bar);
        const QString value = QString::number(m_values[i]);
        const QSizeF size(metrics.horizontalAdvance(value), metrics.height());
        const QPointF at(bar.center().x() - 0.5 * size.width(), bar.top() - (size.height() + 2));
        painter.drawText(QRectF(at, size), Qt::AlignCenter, value);
    }
    painter.restore();
}

void BarChartView::drawNames(QPainter& painter, const QRectF& plot, qsizetype first,
                             qsizetype last) const
{
    const double below = height() - plot.bottom();
    if (below <= 10)
        return;
    // The sideways run of a 60 degree line over this height: 52 px below the axis give about 30
    // px. The band leans by it, so names scrolled past the axis are cut along their own slant.
    const double shift = below / std::sqrt(3.0);
    QPainterPath band;
    band.moveTo(plot.x(), plot.bottom());
    band.lineTo(plot.right(), plot.bottom());
    band.lineTo(plot.right() - shift, height());
    band.lineTo(plot.x() - shift, height());
    band.closeSubpath();

    painter.save();
    painter.setClipPath(band);
    painter.setFont(m_nameFont);
    painter.setPen(Qt::white);
    const QFontMetricsF metrics(m_nameFont);
    // With 10 px or less below the axis this would be zero or negative, hence the early return
    // above.
    const double limit = (below - 10) / kSin60;
    for (qsizetype i = first; i < last; ++i) {
        const BarGeometry::Bar& bar = m_geometry.bars[size_t(i)];
        const double width = std::min(limit, bar.nameSize.width());
        const QString name = i < m_names.size() ? m_names[i] : QString();
        painter.save();
        painter.translate(bar.nameOrigin);
        painter.rotate(-60);
        // The box ends at the origin, so after the turn each name rises from the lower left and
        // finishes at its bar; longer names are elided to the limit.
        painter.drawText(QRectF(-width, 0, width, bar.nameSize.height()),
                         Qt::AlignRight | Qt::AlignTop,
                         metrics.elidedText(name, Qt::ElideRight, width));
        painter.restore();
    }
    painter.restore();
}

} // namespace cv

#include "moc_BarChartView.cpp"
