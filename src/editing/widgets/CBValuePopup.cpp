/*
 * Places a popup against the control it serves, kept to one screen, and turns OK or Cancel into a
 * stored 1 or 0 as it closes.
 */
#include "editing/widgets/CBValuePopup.h"

#include "editing/PopupGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace cv
{

CBValuePopup::CBValuePopup(QWidget* parent)
    : CBWindowController(parent)
{
    setWindowFlags(Qt::Popup);
}

void CBValuePopup::placeAt(const QRect& globalAnchor)
{
    // A popup that its caller has not sized takes its layout's size.
    if (!testAttribute(Qt::WA_Resized))
        adjustSize();
    QScreen* screen = QGuiApplication::screenAt(globalAnchor.center());
    // An anchor whose centre lies on no screen, as when its window is partly dragged off, gives
    // null.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    setGeometry(PopupGeometry::anchoredRect(globalAnchor, size(), available));
}

void CBValuePopup::placeBelow(const QWidget* anchor)
{
    if (anchor)
        placeAt(QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()));
}

void CBValuePopup::commitWindow()
{
    finish(kCommitted);
}

void CBValuePopup::cancelWindow()
{
    revert();
    finish(kCancelled);
}

void CBValuePopup::finish(int code)
{
    // Set before done(), whose signals can already lead a caller to read returnCode().
    m_returnCode = code == kCommitted ? 1 : 0;
    done(code);
}

} // namespace cv

#include "moc_CBValuePopup.cpp"
