// A burst of scanned barcodes through the add window's logic, end to end against the loopback
// fake on a thread of its own: the codes queue on the barcode tab, the tab searches them one at
// a time (each exact reply checks its issue and fetches its details for the preview), "Add
// Checked" hands the checked issues of every query to the add pipeline, and each becomes a comic
// with its covers in a real package. Prints one figure a line as "name: value unit"; the request
// count per comic leaves out the cover images.

#include "BarcodeBench.h"

#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
#include "online/CBAddController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTextStream>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{

template <typename Signal, typename Sender>
bool waitFor(Sender* sender, Signal signal, int timeoutMs)
{
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(sender, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return arrived;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"cv.*.debug=false"_s);
    const int barcodes = cv::bench::BarcodeBench::countOf(argc, argv);
    // The codes carry an add-on, so each names exactly one issue of a series of several.
    cv::bench::BarcodeBench bench(
        barcodes,
        [](int i) {
            const QString series = QString::number(100 + i % 12);
            return cv::bench::BarcodeBench::Series{series, u"Night Owl "_s + series};
        },
        1);
    if (!bench.ready())
        return 1;
    cv::CBAddController pipeline(bench.target(), bench.alerts());
    cv::AddWindowPresenter window(bench.services(), pipeline, bench.defaults(),
                                  bench.folder(u"support"_s));

    QElapsedTimer wall;
    wall.start();
    window.receiveBarcodes(bench.codes());
    window.barcodeTab().searchAll();
    if (!waitFor(&window.barcodeTab(), &cv::SearchTabPresenter::passEnded, 600000))
        return 1;
    const double searchSeconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    window.setQueueVisible(true);
    const int handedOver = window.addChecked();
    if (handedOver > 0 && !waitFor(&pipeline, &cv::CBAddController::runDidEnd, 600000))
        return 1;
    const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;

    int requests = 0;
    int imageRequests = 0;
    for (const cv::test::FakeOnlineRequest& request : bench.requests()) {
        ++requests;
        imageRequests += request.path.startsWith(u"/images/"_s) ? 1 : 0;
    }
    const int added = pipeline.addedCount();
    const qsizetype leftovers = bench.temporaryFilesLeft();

    QTextStream out(stdout);
    out << "barcode_burst_200_barcodes: " << barcodes << " count\n";
    out << "barcode_burst_200_comics_added: " << added << " count\n";
    out << "barcode_burst_200_requests_per_comic: "
        << (added > 0 ? static_cast<double>(requests - imageRequests) / added : 0.0)
        << " requests\n";
    out << "barcode_burst_200_image_requests_per_comic: "
        << (added > 0 ? static_cast<double>(imageRequests) / added : 0.0) << " requests\n";
    out << "barcode_burst_200_search_seconds: " << searchSeconds << " s\n";
    out << "barcode_burst_200_seconds: " << seconds << " s\n";
    out << "barcode_burst_200_alerts: " << bench.alerts().shown << " count\n";
    out << "barcode_burst_200_temporary_files_left: " << leftovers << " count\n";

    return added == barcodes && leftovers == 0 && bench.alerts().shown == 0 ? 0 : 1;
}
