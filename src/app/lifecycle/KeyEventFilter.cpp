#include "app/lifecycle/KeyEventFilter.h"

#include "model/core/NotificationCenter.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace cv::app
{

namespace
{

// The X11 state bit of Caps Lock; Qt reports the lock only in the native modifiers.
constexpr quint32 kX11LockMask = 0x2;

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

bool capsLockOn(const QKeyEvent& event)
{
    return QGuiApplication::platformName() == QLatin1String("xcb") &&
           (event.nativeModifiers() & kX11LockMask) != 0;
}

// The first delivery of a key press: to its window when the platform sends it, or straight to a
// widget when the program sends it itself.
bool firstDelivery(const QObject* receiver, const QEvent* event)
{
    return receiver && (receiver->isWindowType() || !event->spontaneous());
}

} // namespace

bool KeyEventFilter::filter(QObject* receiver, QEvent* event)
{
    if (!event)
        return false;
    if (event->type() == QEvent::KeyPress && firstDelivery(receiver, event)) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (!isModifierKey(key->key()) &&
            (key->modifiers().testFlag(Qt::ShiftModifier) || capsLockOn(*key)))
            m_notifications.post(QString::fromLatin1(kShiftKeyPressed));
    }
    return m_interceptor && m_interceptor(receiver, event);
}

} // namespace cv::app
