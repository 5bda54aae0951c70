/*
 * Shows a report at once when it is the first, changes the kind of bar or comes 80 ms or more
 * after the last one shown; otherwise only the newest is held.
 */
#include "exchange/ProgressThrottle.h"

namespace cv::exchange
{

void ProgressThrottle::report(Report report)
{
    const bool sameKind = m_shown.isValid() && report.indeterminate == m_shownIndeterminate;
    if (sameKind && m_shown.elapsed() < kIntervalMilliseconds) {
        m_held = std::move(report);
        return;
    }
    // Without this, `flush` could show an older report after this newer one.
    m_held.reset();
    m_shown.start();
    m_shownIndeterminate = report.indeterminate;
    m_show(report);
}

void ProgressThrottle::flush()
{
    if (!m_held)
        return;
    const Report last = std::move(*m_held);
    m_held.reset();
    m_show(last);
}

} // namespace cv::exchange
