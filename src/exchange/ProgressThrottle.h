#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <optional>

namespace cv::exchange
{

// The reports of a long run as the progress sheet shows them: a text a person can read, a few
// times a second, rather than one event and one repaint on the main thread per item. A change
// between a moving bar and a counted one is shown at once; the last report held back is shown
// by `flush`, so the sheet ends on the final count.
class ProgressThrottle
{
public:
    struct Report {
        double percent = 0;
        QString message;
        bool indeterminate = false;
    };
    static constexpr qint64 kIntervalMilliseconds = 80;

    explicit ProgressThrottle(std::function<void(const Report&)> show)
        : m_show(std::move(show))
    {
    }
    void report(Report report);
    void flush();

private:
    std::function<void(const Report&)> m_show;
    QElapsedTimer m_shown;
    bool m_shownIndeterminate = false;
    std::optional<Report> m_held;
};

} // namespace cv::exchange
