#pragma once

#include <QtGlobal>

#include <functional>

namespace cv::userfields
{

// Told how many of `total` steps of a long command are done: one an item, the last storing them
// all. Called with done == total when the command has ended.
using StepProgress = std::function<void(qsizetype done, qsizetype total)>;

// Reports to `progress` (when set) every `every`-th item and before the store step; answers the
// number of steps for `items` items.
class StepReporter
{
public:
    static constexpr qsizetype kEvery = 250;

    StepReporter(const StepProgress& progress, qsizetype items)
        : m_progress(progress)
        , m_total(items + 1)
    {
    }
    // One more item done.
    void itemDone() { itemsDone(1); }
    void itemsDone(qsizetype count)
    {
        const qsizetype before = m_done;
        m_done += count;
        if (m_progress && m_done / kEvery != before / kEvery)
            m_progress(m_done, m_total);
    }
    // Every item is done; storing them follows.
    void storing() const
    {
        if (m_progress)
            m_progress(m_total - 1, m_total);
    }
    void finished() const
    {
        if (m_progress)
            m_progress(m_total, m_total);
    }

private:
    const StepProgress& m_progress;
    qsizetype m_total;
    qsizetype m_done = 0;
};

} // namespace cv::userfields
