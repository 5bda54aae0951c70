#include "app/lifecycle/FirstPaintProbe.h"

#include "mainwindow/widgets/frame/CBLayoutWindowController.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace cv::app
{

namespace
{

// How long no widget may paint before the window counts as settled.
constexpr std::chrono::milliseconds kQuiet{50};

std::chrono::microseconds steadyNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// The resident memory of this process, 0 where the system does not tell it.
long long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

} // namespace

FirstPaintProbe::FirstPaintProbe(std::function<void()> done, QObject* parent)
    : QObject(parent)
    , m_done(std::move(done))
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuiet);
    connect(&m_quiet, &QTimer::timeout, this, &FirstPaintProbe::report);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (m_reported || event->type() != QEvent::Paint)
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget)
        return false;
    if (qobject_cast<const mainwindow::CBLayoutWindowController*>(widget->window()))
        m_windowPainted = true;
    // The paint event comes before the widget is drawn and the result reaches the screen; the
    // queued call runs once that whole pass is over.
    m_quiet.stop();
    QTimer::singleShot(0, this, &FirstPaintProbe::paintPassEnded);
    return false;
}

void FirstPaintProbe::paintPassEnded()
{
    m_lastPaintEnd = steadyNow();
    if (m_windowPainted && !m_reported)
        m_quiet.start();
}

void FirstPaintProbe::report()
{
    m_reported = true;
    std::printf("first_paint_steady_us: %lld\n", static_cast<long long>(m_lastPaintEnd.count()));
    std::printf("first_paint_resident_kb: %lld\n", residentKilobytes());
    std::fflush(stdout);
    if (m_done)
        m_done();
}

} // namespace cv::app

#include "moc_FirstPaintProbe.cpp"
