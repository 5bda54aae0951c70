/*
 * Draws a ring of spokes whose darkest one moves round by one at each timer tick. startAnimation()
 * and stopAnimation() switch the timer and the widget's visibility together.
 */
#include "ui/ProgressSpinner.h"

#include <QPainter>

#include <algorithm>

namespace cv
{

ProgressSpinner::ProgressSpinner(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
    hide();
}

void ProgressSpinner::startAnimation()
{
    // Starting a running timer would restart its interval, so repeated calls would delay the next
    // step.
    if (!m_timer.isActive())
        m_timer.start();
    show();
    raise();
}

void ProgressSpinner::stopAnimation()
{
    m_timer.stop();
    hide();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(palette().color(QPalette::WindowText));
    pen.setWidthF(std::max(1.0, side / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is darkest; the ones behind it fade out.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor colour = pen.color();
        // Alpha falls from 1.0 at age 0 to 0.25 at age kSpokes - 1; adding kSpokes above keeps the
        // remainder from going negative.
        colour.setAlphaF(1.0 - 0.75 * age / (kSpokes - 1));
        pen.setColor(colour);
        painter.setPen(pen);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.45));
        painter.rotate(360.0 / kSpokes);
    }
}

} // namespace cv

#include "moc_ProgressSpinner.cpp"
