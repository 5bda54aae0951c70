// Prints the cover view figures, one per line as "name: value unit", over 100,000 comics whose
// covers are links to 2,000 generated JPEG files (every comic its own path, so its own decode
// and thumbnail): the longest stall of a 5-ms heartbeat timer while the cover flow steps one
// cover every 20 ms, jumps to the end and back; the same while the thumbnails are wheel-scrolled
// from top to bottom, a page a notch; and the share of covers found in memory. The heartbeat
// first beats alone for a while, and a loop that only reads the clock runs, to show how much of a
// stall is the machine's; the rate of stalls over 50 ms tells the views' own from the machine's.

#include "mainwindow/covers/CoverCache.h"
#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

namespace
{

constexpr int kComics = 100'000;
constexpr int kCoverFiles = 2'000;
constexpr int kSteps = 750;
constexpr int kStepMs = 20;
constexpr int kHeartbeatMs = 5;
constexpr int kWheelMs = 8;
// The figure the views are held to: no stall of the event loop longer than this.
constexpr qint64 kStallBudgetNs = 50'000'000;

void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

// The comics as the cover views see them: a title and a cover path per row.
class CoverListModel : public QAbstractListModel
{
public:
    explicit CoverListModel(QStringList paths)
        : m_paths(std::move(paths))
    {
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_paths.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::UserRole)
            return m_paths.at(index.row());
        if (role == Qt::DisplayRole)
            return QStringLiteral("Comic #%1").arg(index.row() + 1);
        return {};
    }

private:
    QStringList m_paths;
};

void writeCovers(const QString& folder)
{
    const auto writeRange = [&folder](int first, int step) {
        for (int i = first; i < kCoverFiles; i += step) {
            QImage image(300, 450, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
            QPainter painter(&image);
            painter.fillRect(20, 20 + (i % 10) * 30, 260, 40, Qt::white);
            painter.end();
            image.save(QStringLiteral("%1/src%2.jpg").arg(folder).arg(i), "jpeg", 85);
        }
    };
    const int threads = 4;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(writeRange, t, threads);
    for (auto& worker : workers)
        worker.join();
}

QStringList linkComics(const QString& folder)
{
    QStringList paths;
    paths.reserve(kComics);
    for (int i = 0; i < kComics; ++i) {
        const QString link = QStringLiteral("%1/comic%2.jpg").arg(folder).arg(i);
        QFile::link(QStringLiteral("%1/src%2.jpg").arg(folder).arg(i % kCoverFiles), link);
        paths.append(link);
    }
    return paths;
}

// CPU time of the calling thread: unlike the wall clock, it does not count time the thread
// waited for a core on a busy machine.
qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The wall and processor time of each paint, to tell slow frames from other stalls.
struct PaintTimes {
    qint64 longest = 0;
    qint64 longestCpu = 0;
    qint64 count = 0;
    qint64 total = 0;
    std::vector<qint64> cpu;

    template <typename Paint>
    void time(Paint&& paint)
    {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuBefore = threadCpuNanoseconds();
        paint();
        const qint64 spent = timer.nsecsElapsed();
        cpu.push_back(threadCpuNanoseconds() - cpuBefore);
        longestCpu = std::max(longestCpu, cpu.back());
        longest = std::max(longest, spent);
        total += spent;
        ++count;
    }
    void reset() { *this = PaintTimes(); }
    double meanMs() const { return double(total) / 1e6 / double(std::max<qint64>(1, count)); }
    // The CPU time of the paint at `share` of all paints in order of cost (0.99: 99 % cost less).
    double cpuMs(double share) const
    {
        if (cpu.empty())
            return 0;
        std::vector<qint64> sorted = cpu;
        std::sort(sorted.begin(), sorted.end());
        return double(sorted[size_t(share * double(sorted.size() - 1))]) / 1e6;
    }
};

class TimedCoverFlowView : public cv::CoverFlowView
{
public:
    PaintTimes times;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        times.time([&] { cv::CoverFlowView::paintEvent(event); });
    }
};

class TimedThumbnailView : public cv::ThumbnailView
{
public:
    PaintTimes times;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        times.time([&] { cv::ThumbnailView::paintEvent(event); });
    }
};

// The longest gap between beats of a 5-ms timer, from start() on, and how often a gap went over
// the stall budget. The rate is what tells the views' stalls from the machine's: a run whose
// over-budget gaps come no more often than the idle loop's adds none of its own.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
    }
    void start()
    {
        m_clock.start();
        m_lastBeat = 0;
        m_longestGap = 0;
        m_overBudget = 0;
        m_lastCpu = threadCpuNanoseconds();
        m_longestCpu = 0;
        m_timer.start(kHeartbeatMs);
    }
    void stop()
    {
        m_timer.stop();
        m_runNs = m_clock.nsecsElapsed();
    }
    // The stall beyond the beat itself, in milliseconds.
    double maxStallMs() const { return double(m_longestGap) / 1e6 - kHeartbeatMs; }
    // Gaps whose stall beyond the beat went over the budget, per minute of the run.
    double overBudgetPerMinute() const
    {
        return m_runNs > 0 ? double(m_overBudget) * 60e9 / double(m_runNs) : 0;
    }
    // The most work the GUI thread did between two beats, in milliseconds of its CPU time: the
    // stall that is the program's own, whatever else the machine is busy with.
    double maxWorkMs() const { return double(m_longestCpu) / 1e6; }
    // Called with each new longest gap, to name what was going on then.
    std::function<void()> onLongestGap;

private:
    void beat()
    {
        const qint64 now = m_clock.nsecsElapsed();
        const qint64 gap = now - m_lastBeat;
        if (gap - kHeartbeatMs * 1'000'000LL > kStallBudgetNs)
            ++m_overBudget;
        if (gap > m_longestGap) {
            m_longestGap = gap;
            if (onLongestGap)
                onLongestGap();
        }
        m_lastBeat = now;
        const qint64 cpu = threadCpuNanoseconds();
        m_longestCpu = std::max(m_longestCpu, cpu - m_lastCpu);
        m_lastCpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastBeat = 0;
    qint64 m_longestGap = 0;
    qint64 m_overBudget = 0;
    qint64 m_runNs = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestCpu = 0;
};

// The longest time a loop that only reads the clock goes without getting to read it, over
// `seconds`: no event loop, no allocation, no system call but the clock's. Whatever this shows is
// the machine holding the thread up, and no view can stall less than it.
double busyLoopLongestGapMs(int seconds)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    for (qint64 now = 0; now < seconds * 1'000'000'000LL; now = clock.nsecsElapsed()) {
        longest = std::max(longest, now - last);
        last = now;
    }
    return double(longest) / 1e6;
}

// Lays the thumbnails out over every comic, then wheel-scrolls them from top to bottom, one
// page a notch (the most a notch may scroll), while the heartbeat beats.
void runThumbnailScroll(QApplication& app, QAbstractItemModel& model, const QString& thumbnails)
{
    cv::CoverCache cache(thumbnails);
    TimedThumbnailView view;
    view.setCoverCache(&cache);
    view.setCoverRole(Qt::UserRole);
    view.setBackgroundImage(cv::ShelfBoards::board(0));
    view.setModel(&model);
    view.resize(900, 700);

    Heartbeat layoutBeat;
    layoutBeat.start();
    QElapsedTimer layoutClock;
    layoutClock.start();
    view.show();
    const QModelIndex last = model.index(model.rowCount() - 1, 0);
    while (!view.visualRect(last).isValid())
        app.processEvents(QEventLoop::AllEvents, 50);
    const double layoutMs = double(layoutClock.nsecsElapsed()) / 1e6;
    layoutBeat.stop();

    // Let the first covers arrive.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        app.processEvents(QEventLoop::AllEvents, 50);

    QScrollBar* bar = view.verticalScrollBar();
    const int perNotch = std::max(1, bar->singleStep() * QApplication::wheelScrollLines());
    const int notches = std::max(1, (bar->pageStep() + perNotch - 1) / perNotch);
    int wheels = 0;
    QTimer wheel;
    wheel.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wheel, &QTimer::timeout, [&] {
        if (bar->value() >= bar->maximum()) {
            app.quit();
            return;
        }
        const QPointF centre = QRectF(view.viewport()->rect()).center();
        QWheelEvent event(centre, view.viewport()->mapToGlobal(centre), QPoint(),
                          QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
        ++wheels;
    });
    Heartbeat beat;
    view.times.reset();
    QElapsedTimer scrollClock;
    scrollClock.start();
    beat.start();
    wheel.start(kWheelMs);
    app.exec();
    beat.stop();

    const auto& stats = cache.stats();
    const double lookups = double(stats.memoryHits + stats.memoryMisses);
    print("thumb_scroll_max_stall", beat.maxStallMs(), "ms");
    print("thumb_scroll_stalls_over_50ms", beat.overBudgetPerMinute(), "per minute");
    print("thumb_scroll_max_work_cpu", beat.maxWorkMs(), "ms");
    print("thumb_scroll_time", double(scrollClock.nsecsElapsed()) / 1e9, "s");
    print("thumb_scroll_notches", wheels, "events");
    print("thumb_scroll_reached_end", bar->value() == bar->maximum() ? 1 : 0, "bool");
    print("thumb_layout_time", layoutMs, "ms");
    print("thumb_layout_max_stall", layoutBeat.maxStallMs(), "ms");
    print("thumb_longest_paint", double(view.times.longest) / 1e6, "ms");
    print("thumb_longest_paint_cpu", double(view.times.longestCpu) / 1e6, "ms");
    // On a machine busy with other work the longest figures catch the thread being held up,
    // which even an empty loop shows; the 99th percentile is the view's own cost.
    print("thumb_paint_p99_cpu", view.times.cpuMs(0.99), "ms");
    print("thumb_mean_paint", view.times.meanMs(), "ms");
    print("thumb_cache_hit_rate", lookups > 0 ? 100.0 * double(stats.memoryHits) / lookups : 0,
          "%");
    print("thumb_covers_decoded", double(stats.decodes), "covers");
    print("thumb_requests_dropped", double(stats.dropped), "requests");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir covers;
    QTemporaryDir thumbnails;
    writeCovers(covers.path());
    CoverListModel model(linkComics(covers.path()));

    // The machine's own share: the same heartbeat with nothing else to do. On a busy machine
    // this alone can exceed the figures the views are held to.
    {
        Heartbeat idle;
        idle.start();
        QTimer::singleShot(5000, &app, &QCoreApplication::quit);
        app.exec();
        idle.stop();
        print("idle_heartbeat_max_stall", idle.maxStallMs(), "ms");
        print("idle_heartbeat_stalls_over_50ms", idle.overBudgetPerMinute(), "per minute");
        print("machine_busy_loop_longest_gap", busyLoopLongestGapMs(5), "ms");
    }

    cv::CoverCache cache(thumbnails.path());
    TimedCoverFlowView flow;
    flow.setCoverCache(&cache);
    flow.setCoverRole(Qt::UserRole);
    flow.setModel(&model);
    flow.resize(900, 420);
    flow.show();

    int steps = 0;
    int worstStep = -1;
    Heartbeat heartbeat;
    heartbeat.onLongestGap = [&] { worstStep = steps; };

    QTimer stepper;
    stepper.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (steps < kSteps) {
            flow.setCurrentIndex(flow.currentIndex() + 1);
        } else if (steps == kSteps) {
            flow.setCurrentIndex(kComics - 1);
        } else if (steps == kSteps + 50) {
            flow.setCurrentIndex(0);
        } else if (steps > kSteps + 100) {
            app.quit();
        }
        ++steps;
    });

    // Let the first covers arrive, then time frames at rest, before stepping.
    double restPaint = 0;
    QTimer::singleShot(500, [&] {
        const qint64 before = threadCpuNanoseconds();
        for (int i = 0; i < 20; ++i)
            flow.repaint();
        restPaint = double(threadCpuNanoseconds() - before) / 20 / 1e6;
        // The stepping's own paints from here on; the first frames above warmed the caches.
        flow.times.reset();
        heartbeat.start();
        stepper.start(kStepMs);
    });
    app.exec();
    // The thumbnails' run comes next: nothing of this one may beat or quit during it.
    heartbeat.stop();
    stepper.stop();

    const auto& stats = cache.stats();
    const double lookups = double(stats.memoryHits + stats.memoryMisses);
    print("coverflow_max_stall", heartbeat.maxStallMs(), "ms");
    print("coverflow_stalls_over_50ms", heartbeat.overBudgetPerMinute(), "per minute");
    print("coverflow_steps", steps, "steps");
    print("coverflow_worst_step", worstStep, "step");
    print("coverflow_longest_paint", double(flow.times.longest) / 1e6, "ms");
    print("coverflow_longest_paint_cpu", double(flow.times.longestCpu) / 1e6, "ms");
    print("coverflow_paint_p99_cpu", flow.times.cpuMs(0.99), "ms");
    print("coverflow_rest_paint_cpu", restPaint, "ms");
    print("coverflow_mean_paint", flow.times.meanMs(), "ms");
    print("cover_cache_hit_rate", lookups > 0 ? 100.0 * double(stats.memoryHits) / lookups : 0,
          "%");
    print("covers_decoded", double(stats.decodes), "covers");
    print("cover_loads_skipped", double(stats.skipped), "loads");

    flow.hide();
    QTemporaryDir thumbFolder;
    runThumbnailScroll(app, model, thumbFolder.path());
    return 0;
}
