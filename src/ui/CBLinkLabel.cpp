#include "ui/CBLinkLabel.h"

#include <QMouseEvent>

namespace cv
{

CBLinkLabel::CBLinkLabel(QWidget* parent)
    : CBLinkLabel(QString(), parent)
{
}

CBLinkLabel::CBLinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
    // Drawn as links are drawn, so that it reads as one.
    QFont linkFont = font();
    linkFont.setUnderline(true);
    setFont(linkFont);
    QPalette linkPalette = palette();
    linkPalette.setColor(QPalette::WindowText, linkPalette.color(QPalette::Link));
    setPalette(linkPalette);
}

void CBLinkLabel::mousePressEvent(QMouseEvent* event)
{
    m_multiClick = false;
    QLabel::mousePressEvent(event);
    // A plain label passes presses on to its parent; the link keeps them for itself.
    if (event->button() == Qt::LeftButton)
        event->accept();
}

void CBLinkLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base hands the event on to mousePressEvent(), which clears the flag; set it after.
    QLabel::mouseDoubleClickEvent(event);
    m_multiClick = true;
}

void CBLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    if (m_multiClick) {
        m_multiClick = false;
        return;
    }
    if (rect().contains(event->position().toPoint()))
        emit clicked(this);
}

} // namespace cv

#include "moc_CBLinkLabel.cpp"
