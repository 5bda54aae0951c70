#pragma once

#include <QString>

#include <functional>

class QEvent;
class QObject;

namespace cv::model
{
class NotificationCenter;
}

namespace cv::app
{

// The application's look at every event before it is delivered: each key press typed with Shift
// (or Caps Lock) announces "kShiftKeyPressed", which the autocompleting fields listen for, and a
// keyboard-wedge barcode reader may take the keystrokes of a scan before any window sees them.
class KeyEventFilter
{
public:
    static constexpr char kShiftKeyPressed[] = "kShiftKeyPressed";

    // Answers true when it consumed the event.
    using Interceptor = std::function<bool(QObject* receiver, QEvent* event)>;

    explicit KeyEventFilter(model::NotificationCenter& notifications)
        : m_notifications(notifications)
    {
    }

    // The barcode reader's hook; an empty one takes nothing.
    void setInterceptor(Interceptor interceptor) { m_interceptor = std::move(interceptor); }

    // Called once for each event the application dispatches, before delivery; true when the
    // event must go no further. A key press reaches the application twice (its window, then the
    // focused widget as a spontaneous event); only the first counts, so each press is announced
    // once.
    bool filter(QObject* receiver, QEvent* event);

private:
    model::NotificationCenter& m_notifications;
    Interceptor m_interceptor;
};

} // namespace cv::app
