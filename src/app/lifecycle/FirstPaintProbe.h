#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace cv::app
{

// Watches the application's events for the document window's paints. Once that window has painted
// and nothing has painted for 50 ms (the window is on screen, filled and idle, not only drawn once
// with what later turns replace), it prints "first_paint_steady_us: N" to standard output, N being
// the steady clock in microseconds at the end of the last paint, and the resident memory at the
// quiet moment; then calls `done`. A parent process that reads the same clock before starting us
// thus learns how long the launch took up to a settled window on screen.
class FirstPaintProbe final : public QObject
{
    Q_OBJECT
public:
    FirstPaintProbe(std::function<void()> done, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintPassEnded();
    void report();

    std::function<void()> m_done;
    QTimer m_quiet;
    bool m_windowPainted = false;
    bool m_reported = false;
    std::chrono::microseconds m_lastPaintEnd{0};
};

} // namespace cv::app
