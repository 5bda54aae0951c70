// Barcodes added end to end against the loopback fake answering at once: one series query per
// code served one at a time, then per matched issue its details query, front and back cover
// downloads, and the insertion into a real package (loaded through the parsing rows, covers
// moved into its Images folder, saved at the end). The fake runs on a thread of its own, so the
// main thread's CPU time is the time spent in our code. Prints one figure a line as
// "name: value unit".

#include "BarcodeBench.h"

#include "online/BarcodeSearchQueue.h"
#include "online/CBAddController.h"
#include "online/CBAddTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTextStream>

#include <ctime>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace
{

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Measures the document's side of each add: its wall time includes waiting for the disk to
// take the cover files, which the CPU time does not.
class TimedTarget : public cv::CBAddTarget
{
public:
    explicit TimedTarget(cv::CBAddTarget& inner)
        : m_inner(inner)
    {
    }
    bool addRootItemWithResultMain(cv::CBSearchResult& result) override
    {
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuSeconds();
        const bool added = m_inner.addRootItemWithResultMain(result);
        wallMs += static_cast<double>(wall.nsecsElapsed()) / 1e6;
        cpuMs += (threadCpuSeconds() - cpu) * 1000.0;
        return added;
    }
    void performOperationsAfterAdd() override { m_inner.performOperationsAfterAdd(); }
    void finishAdding() override { m_inner.finishAdding(); }

    double wallMs = 0;
    double cpuMs = 0;

private:
    cv::CBAddTarget& m_inner;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"cv.*.debug=false"_s);
    const int barcodes = cv::bench::BarcodeBench::countOf(argc, argv);
    // Every code an issue of the one series.
    cv::bench::BarcodeBench bench(
        barcodes,
        [](int) {
            return cv::bench::BarcodeBench::Series{u"100"_s, u"Night Owl"_s};
        },
        0);
    if (!bench.ready())
        return 1;
    bench.setModelDefault(u"kSearchPreferencesDownloadPlot"_s, 1);
    TimedTarget timedTarget(bench.target());
    cv::CBAddController controller(timedTarget, bench.alerts());
    cv::BarcodeSearchQueue queue(bench.services());

    QElapsedTimer wall;
    wall.start();
    const double processStart = processCpuSeconds();
    const double threadStart = threadCpuSeconds();

    QEventLoop loop;
    QObject::connect(&queue, &cv::BarcodeSearchQueue::queueDidEmpty, &loop, &QEventLoop::quit);
    queue.receiveBarcodes(bench.codes());
    loop.exec();
    const double searchMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const int queued = queue.queueCheckedResults(controller);
    QObject::connect(&controller, &cv::CBAddController::runDidEnd, &loop, &QEventLoop::quit);
    controller.startAdding();
    loop.exec();

    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const double threadMs = (threadCpuSeconds() - threadStart) * 1000.0;
    const double processMs = (processCpuSeconds() - processStart) * 1000.0;
    const qsizetype requests = bench.requests().size();
    const qsizetype covers = bench.coverFiles();
    const qsizetype leftovers = bench.temporaryFilesLeft();

    QTextStream out(stdout);
    out << "add_barcodes: " << barcodes << " count\n";
    out << "add_comics_added: " << controller.addedCount() << " count\n";
    out << "add_requests: " << requests << " count\n";
    out << "add_covers_in_package: " << covers << " count\n";
    out << "add_temporary_files_left: " << leftovers << " count\n";
    out << "add_wall_per_barcode: " << wallMs / barcodes << " ms\n";
    out << "add_search_wall_per_barcode: " << searchMs / barcodes << " ms\n";
    out << "add_our_code_cpu_per_barcode: " << threadMs / barcodes << " ms\n";
    out << "add_process_cpu_per_barcode: " << processMs / barcodes << " ms\n";
    out << "add_document_insert_wall_per_barcode: " << timedTarget.wallMs / barcodes << " ms\n";
    out << "add_document_insert_cpu_per_barcode: " << timedTarget.cpuMs / barcodes << " ms\n";

    return queued == barcodes && controller.addedCount() == barcodes && leftovers == 0 ? 0 : 1;
}
