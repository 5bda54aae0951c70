#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <utility>

namespace cv
{

class ScheduledTask;

// Runs work later on the calling (main) thread: once after a delay, or repeatedly. Logic that waits
// (search-as-you-type, retries, polling) asks this instead of starting timers, so tests can step a
// manual clock instead of sleeping. The product uses QTimer.
class Scheduler
{
public:
    using Task = std::function<void()>;
    using Id = quint64;

    virtual ~Scheduler() = default;

    // Runs task once, delay from now. Dropping the answer cancels the task, so a task never
    // outlives the object that asked for it; call release() on it for fire-and-forget work.
    [[nodiscard]] ScheduledTask singleShot(std::chrono::milliseconds delay, Task task);

    // Runs task every interval until cancelled.
    [[nodiscard]] ScheduledTask repeating(std::chrono::milliseconds interval, Task task);

    // The primitive operations the handles use. A task may cancel itself or others while it runs.
    virtual Id schedule(std::chrono::milliseconds delay, bool repeat, Task task) = 0;
    virtual void cancel(Id id) = 0;
    virtual bool isPending(Id id) const = 0;
};

// Owns one scheduled task: cancels it when destroyed or reassigned. Move-only. The scheduler must
// outlive the handle.
class ScheduledTask
{
public:
    ScheduledTask() = default;
    ScheduledTask(Scheduler* scheduler, Scheduler::Id id)
        : m_scheduler(scheduler)
        , m_id(id)
    {
    }
    ~ScheduledTask() { cancel(); }

    ScheduledTask(ScheduledTask&& other) noexcept
        : m_scheduler(std::exchange(other.m_scheduler, nullptr))
        , m_id(std::exchange(other.m_id, 0))
    {
    }
    ScheduledTask& operator=(ScheduledTask&& other) noexcept
    {
        if (this != &other) {
            cancel();
            m_scheduler = std::exchange(other.m_scheduler, nullptr);
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }
    ScheduledTask(const ScheduledTask&) = delete;
    ScheduledTask& operator=(const ScheduledTask&) = delete;

    // True until a single-shot task has run or the task was cancelled.
    bool isPending() const { return m_scheduler && m_scheduler->isPending(m_id); }

    void cancel()
    {
        if (m_scheduler)
            m_scheduler->cancel(m_id);
        m_scheduler = nullptr;
        m_id = 0;
    }

    // Lets the task run on its own; the handle no longer cancels it.
    void release()
    {
        m_scheduler = nullptr;
        m_id = 0;
    }

private:
    Scheduler* m_scheduler = nullptr;
    Scheduler::Id m_id = 0;
};

inline ScheduledTask Scheduler::singleShot(std::chrono::milliseconds delay, Task task)
{
    return {this, schedule(delay, false, std::move(task))};
}

inline ScheduledTask Scheduler::repeating(std::chrono::milliseconds interval, Task task)
{
    return {this, schedule(interval, true, std::move(task))};
}

} // namespace cv
