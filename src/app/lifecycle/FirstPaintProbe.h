#pragma once

#include <QObject>

#include <functional>

namespace cv::app
{

// Watches the application's events for the first paint of the document window. Once that paint
// is done it prints "first_paint_steady_us: N" to standard output, N being the steady clock in
// microseconds, and calls `done`. A parent process that reads the same clock before starting us
// thus learns how long the launch took up to a window on screen.
class FirstPaintProbe final : public QObject
{
    Q_OBJECT
public:
    FirstPaintProbe(std::function<void()> done, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    std::function<void()> m_done;
    bool m_seen = false;
};

} // namespace cv::app
