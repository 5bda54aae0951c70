/*
 * Saves a widget's geometry as base64 text in the user defaults and applies it again from the
 * constructor. An event filter then drives the saving: each move or resize restarts a single-shot
 * timer, and the destructor stores a last time. The window and the defaults are held by reference,
 * so both must outlive this object.
 */
#include "app/window/WindowGeometry.h"

#include "document/UserDefaults.h"

#include <QEvent>
#include <QWidget>

namespace cv::app
{

WindowGeometry::WindowGeometry(QWidget& window, document::UserDefaults& defaults)
    : m_window(window)
    , m_defaults(defaults)
{
    // Restored before the filter is installed, so the moves and resizes this causes do not start
    // the timer.
    restore();
    m_storeLater.setSingleShot(true);
    m_storeLater.setInterval(kStoreDelayMs);
    connect(&m_storeLater, &QTimer::timeout, this, &WindowGeometry::store);
    m_window.installEventFilter(this);
}

WindowGeometry::~WindowGeometry()
{
    m_window.removeEventFilter(this);
    store();
}

void WindowGeometry::restore()
{
    const QByteArray geometry =
        QByteArray::fromBase64(m_defaults.stringValue(QLatin1String(kGeometryKey)).toLatin1());
    if (geometry.isEmpty())
        return;
    const QRect before = m_window.geometry();
    if (!m_window.restoreGeometry(geometry))
        return;
    // restoreGeometry moves a window whose screen has gone onto one that is there; one that
    // comes out empty goes back to its starting size.
    if (m_window.geometry().isEmpty())
        m_window.setGeometry(before);
}

void WindowGeometry::store()
{
    m_storeLater.stop();
    m_defaults.setValue(QLatin1String(kGeometryKey),
                        QString::fromLatin1(m_window.saveGeometry().toBase64()));
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event)
{
    // Geometry changes of a window that is not shown start no timer.
    if (watched != &m_window || !m_window.isVisible())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        m_storeLater.start();
        break;
    case QEvent::Close:
    case QEvent::Hide:
        store();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace cv::app

#include "moc_WindowGeometry.cpp"
