// Prints the cover flow figures, one per line as "name: value unit", over 100,000 comics whose
// covers are links to 2,000 generated JPEG files (every comic its own path, so its own decode
// and thumbnail): the longest stall of a 5-ms heartbeat timer while the cover flow steps one
// cover every 20 ms, jumps to the end and back; and the share of covers found in memory.

#include "mainwindow/covers/CoverCache.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace
{

constexpr int kComics = 100'000;
constexpr int kCoverFiles = 2'000;
constexpr int kSteps = 750;
constexpr int kStepMs = 20;
constexpr int kHeartbeatMs = 5;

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

// Times its own painting, to tell slow frames from other stalls.
class TimedCoverFlowView : public cv::CoverFlowView
{
public:
    qint64 longestPaint = 0;
    qint64 paints = 0;
    qint64 paintTotal = 0;
    qint64 longestPaintCpu = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuBefore = threadCpuNanoseconds();
        cv::CoverFlowView::paintEvent(event);
        const qint64 spent = timer.nsecsElapsed();
        longestPaintCpu = std::max(longestPaintCpu, threadCpuNanoseconds() - cpuBefore);
        longestPaint = std::max(longestPaint, spent);
        paintTotal += spent;
        ++paints;
    }
};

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

    cv::CoverCache cache(thumbnails.path());
    TimedCoverFlowView flow;
    flow.setCoverCache(&cache);
    flow.setCoverRole(Qt::UserRole);
    flow.setModel(&model);
    flow.resize(900, 420);
    flow.show();

    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = 0;
    qint64 longestGap = 0;
    int steps = 0;
    int worstStep = -1;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - lastBeat > longestGap) {
            longestGap = now - lastBeat;
            worstStep = steps;
        }
        lastBeat = now;
    });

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
        lastBeat = clock.nsecsElapsed();
        heartbeat.start(kHeartbeatMs);
        stepper.start(kStepMs);
    });
    app.exec();

    const auto& stats = cache.stats();
    const double lookups = double(stats.memoryHits + stats.memoryMisses);
    print("coverflow_max_stall", double(longestGap) / 1e6 - kHeartbeatMs, "ms");
    print("coverflow_steps", steps, "steps");
    print("coverflow_worst_step", worstStep, "step");
    print("coverflow_longest_paint", double(flow.longestPaint) / 1e6, "ms");
    print("coverflow_longest_paint_cpu", double(flow.longestPaintCpu) / 1e6, "ms");
    print("coverflow_rest_paint_cpu", restPaint, "ms");
    print("coverflow_mean_paint",
          double(flow.paintTotal) / 1e6 / double(std::max<qint64>(1, flow.paints)), "ms");
    print("cover_cache_hit_rate", lookups > 0 ? 100.0 * double(stats.memoryHits) / lookups : 0,
          "%");
    print("covers_decoded", double(stats.decodes), "covers");
    print("cover_loads_skipped", double(stats.skipped), "loads");
    return 0;
}
