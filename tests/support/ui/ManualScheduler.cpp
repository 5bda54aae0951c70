/*
 * Keeps tasks in a map by id and runs them on the caller's thread as advance() steps the clock
 * from one due time to the next. The map is searched afresh after each task, so tasks may schedule
 * or cancel others while they run.
 */
#include "support/ui/ManualScheduler.h"

#include <algorithm>

namespace cv::test
{

Scheduler::Id ManualScheduler::schedule(std::chrono::milliseconds delay, bool repeat, Task task)
{
    const Id id = m_nextId++;
    // A repeat interval of 0 would leave the due time where it is and keep advance() looping
    // forever, so it is at least 1 ms.
    const auto interval = std::max(delay, std::chrono::milliseconds(repeat ? 1 : 0));
    m_entries.emplace(
        id, Entry{m_now + delay, interval, repeat, std::make_shared<Task>(std::move(task))});
    return id;
}

void ManualScheduler::advance(std::chrono::milliseconds by)
{
    const auto end = m_now + by;
    for (;;) {
        // The earliest due task; ids break ties, so equal due times run in scheduling order.
        auto next = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->second.due <= end &&
                (next == m_entries.end() || it->second.due < next->second.due))
                next = it;
        }
        if (next == m_entries.end())
            break;
        m_now = next->second.due;
        // The copy keeps the task alive while it runs, even though its entry is erased below or
        // cancelled by the task itself.
        const std::shared_ptr<Task> task = next->second.task;
        if (next->second.repeat)
            next->second.due += next->second.interval;
        else
            m_entries.erase(next);
        (*task)();
    }
    m_now = end;
}

} // namespace cv::test
