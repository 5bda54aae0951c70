#pragma once

#include <QtGlobal>

#include <functional>

namespace cv::userfields
{

// What a long command's progress is told at each report.
struct StepReport {
    qsizetype done = 0;
    // Steps in all: one an item, the last storing them all. done == total when the command has
    // ended.
    qsizetype total = 0;
    // Whether the command can still stop here, leaving every item as it was.
    bool stoppable = false;
};

// Told how far a long command has come; answers false once the user has asked it to stop.
using StepProgress = std::function<bool(const StepReport& report)>;

// Reports to `progress` (when set) every `every`-th item and before the store step;
// answers the number of steps for `items` items.
class StepReporter
{
public:
    static constexpr qsizetype kEvery = 250;
    enum class Stop { Never, BetweenItems };

    StepReporter(const StepProgress& progress, qsizetype items, Stop stop = Stop::Never)
        : m_progress(progress)
        , m_total(items + 1)
        , m_stoppable(stop == Stop::BetweenItems)
    {
    }
    // One more item done; false once the user asked the command to stop.
    bool itemDone() { return itemsDone(1); }
    bool itemsDone(qsizetype count)
    {
        const qsizetype before = m_done;
        m_done += count;
        if (m_done / kEvery != before / kEvery)
            report(m_done);
        return !m_stopped;
    }
    // Whether the user asked the command to stop at one of the reports so far.
    bool stopped() const { return m_stopped; }
    // Every item is done; storing them follows, which cannot stop.
    void storing()
    {
        m_stoppable = false;
        report(m_total - 1);
    }
    void finished()
    {
        m_stoppable = false;
        report(m_total);
    }

private:
    void report(qsizetype done)
    {
        if (m_progress && !m_progress({done, m_total, m_stoppable}) && m_stoppable)
            m_stopped = true;
    }

    const StepProgress& m_progress;
    qsizetype m_total;
    bool m_stoppable;
    qsizetype m_done = 0;
    bool m_stopped = false;
};

} // namespace cv::userfields
