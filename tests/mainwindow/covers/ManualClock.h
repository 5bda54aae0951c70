/*
 * Keeps time by hand for code that takes a Schedule function, so delayed work runs without real
 * waiting. The function holds a pointer to the clock, which must outlive it.
 */
#pragma once

#include "mainwindow/covers/ItemViewsSync.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace cv::test
{

// Runs scheduled tasks only when the test moves time on, in the order they fall due.
class ManualClock
{
public:
    ItemViewsSync::Schedule schedule()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> task) {
            m_tasks.push_back({m_now + delay, m_sequence++, std::move(task)});
        };
    }

    void advance(std::chrono::milliseconds by)
    {
        // Time jumps to the end first: in advance(100), a running task that schedules 30 more
        // falls due at 130, not sooner.
        m_now += by;
        for (;;) {
            auto due = std::min_element(m_tasks.begin(), m_tasks.end(), [](auto& a, auto& b) {
                return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
            });
            if (due == m_tasks.end() || due->at > m_now)
                return;
            // Moved out and erased before the call, since the task may schedule again and
            // invalidate the iterator.
            auto task = std::move(due->task);
            m_tasks.erase(due);
            task();
        }
    }

    std::size_t pending() const { return m_tasks.size(); }

private:
    struct Task {
        std::chrono::milliseconds at;
        int sequence;
        std::function<void()> task;
    };
    std::chrono::milliseconds m_now{0};
    int m_sequence = 0;
    std::vector<Task> m_tasks;
};

} // namespace cv::test
