#pragma once

#include "foundation/Scheduler.h"

#include <map>
#include <memory>

namespace cv::test
{

// A scheduler on a clock that moves only when the test says so. Tasks due within an advance run
// in the order of their due times (then of scheduling), each seeing now() at its own due time.
class ManualScheduler final : public Scheduler
{
public:
    Id schedule(std::chrono::milliseconds delay, bool repeat, Task task) override;
    void cancel(Id id) override { m_entries.erase(id); }
    bool isPending(Id id) const override { return m_entries.contains(id); }

    // Moves the clock forward by `by`, running every task that falls due on the way.
    void advance(std::chrono::milliseconds by);

    std::chrono::milliseconds now() const { return m_now; }
    std::size_t pendingCount() const { return m_entries.size(); }

private:
    struct Entry {
        std::chrono::milliseconds due;
        std::chrono::milliseconds interval;
        bool repeat;
        std::shared_ptr<Task> task;
    };

    std::map<Id, Entry> m_entries;
    std::chrono::milliseconds m_now{0};
    Id m_nextId = 1;
};

} // namespace cv::test
