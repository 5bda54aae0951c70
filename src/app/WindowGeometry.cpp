#include "app/WindowGeometry.h"

#include "document/UserDefaults.h"

#include <QEvent>
#include <QWidget>

namespace cv::app
{

WindowGeometry::WindowGeometry(QWidget& window, document::UserDefaults& defaults)
    : m_window(window)
    , m_defaults(defaults)
{
    restore();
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
    m_defaults.setValue(QLatin1String(kGeometryKey),
                        QString::fromLatin1(m_window.saveGeometry().toBase64()));
}

bool WindowGeometry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && m_window.isVisible() &&
        (event->type() == QEvent::Close || event->type() == QEvent::Hide))
        store();
    return QObject::eventFilter(watched, event);
}

} // namespace cv::app
