// Barcodes through the online client against the loopback fake answering at once: one barcode
// query, one details query and the front and back cover downloads per barcode, run one after the
// other as the add flow does. Prints one figure a line as "name: value unit".

#include "foundation/Alerts.h"
#include "foundation/UrlOpener.h"
#include "online/CBImageDownload.h"
#include "online/CBSearchComic.h"
#include "online/CoverDownloadQueue.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/OnlineTexts.h"
#include "support/online/FakeOnlineServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace
{

// Answers at once with 1, so that no question waits for a user during the timing.
class NoAlerts : public cv::Alerts
{
public:
    int ask(const cv::AlertQuestion&) override { return 1; }
};

class NoBrowser : public cv::UrlOpener
{
public:
    bool openUrl(const QUrl&) override { return false; }
};

// User and system time of the whole process, all threads together, so only the difference of two
// calls is a figure. 1 s and 250000 us of user time with 0 s and 500000 us of system time give
// 1.75.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Turns the asynchronous search into a blocking call: the local loop runs until searchDidFinish
// hands over the result code. The signal has to come while the loop runs, since a quit() before
// exec() has no effect. The result stays -1 if the loop ends without the signal.
int runSearch(cv::CBSearch& search)
{
    int code = -1;
    QEventLoop loop;
    QObject::connect(&search, &cv::CBSearch::searchDidFinish, &loop, [&](cv::CBSearch*, int c) {
        code = c;
        loop.quit();
    });
    search.startSearching();
    loop.exec();
    return code;
}

// The text of the first element of that name, or an empty string when there is none. The pattern
// matches only a plain opening tag followed by text up to the closing tag, so an element with
// attributes or child elements is not found.
QString elementText(const QString& xml, const QString& name)
{
    const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    return pattern.match(xml).captured(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int barcodes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;

    // The fake lives on the main thread here and answers from the same event loops that wait for
    // the client, so the CPU figure covers both.
    cv::test::FakeOnlineServer server(QStringLiteral(CV_FAKE_ONLINE_FIXTURES));
    if (!server.listen())
        return 1;
    QTemporaryDir folder;
    QNetworkAccessManager network;
    cv::FixedOnlineSettings settings;
    settings.queryHostValue = server.baseUrl();
    settings.applicationVersionValue = QStringLiteral("1.0.0");
    NoAlerts alerts;
    NoBrowser browser;
    cv::OnlineEnvironment environment(network, settings, alerts, browser);
    environment.setTemporaryFolder(folder.path());

    // The loop goes round these three: barcode index 4 takes codes[1].
    const QStringList codes{"76194130012300111", "76194130012300211", "76194130012300311"};
    int failures = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = cpuSeconds();
    for (int i = 0; i < barcodes; ++i) {
        auto search = cv::CBSearchComic::newSearchWithType(
            environment, cv::ComicQuerySeriesSearch,
            {{"barcode", codes[i % codes.size()]}, {"language", "en"}});
        // A failed search counts once and skips the remaining steps of this barcode.
        if (runSearch(*search) != cv::SearchDone) {
            ++failures;
            continue;
        }
        // Splits the first issue id into its series and comic parts: 100|7003 gives seriesID 100
        // and comicID 7003. Being static, the pattern is compiled once, not for each barcode.
        static const QRegularExpression issueID(QStringLiteral("<id>(\\d+)\\|(\\d+)</id>"));
        const QRegularExpressionMatch id = issueID.match(search->resultXML());
        auto details = cv::CBSearchComic::newSearchWithType(
            environment, cv::ComicQueryDetailsForAdd,
            {{"seriesID", id.captured(1)}, {"comicID", id.captured(2)}, {"language", "en"}});
        if (runSearch(*details) != cv::SearchDone) {
            ++failures;
            continue;
        }
        const QString xml = details->resultXML();
        cv::CoverDownloadQueue covers(environment);
        QStringList files;
        // Declared after the queue and the list, so it is destroyed first and takes both
        // connections with it before the list the lambda writes to is gone.
        QEventLoop loop;
        QObject::connect(&covers, &cv::CoverDownloadQueue::imageDidFinish, &loop,
                         [&](int, const QString& path, cv::ImageDownloadError error) {
                             // Added even on an error, as the check below goes by empty paths. The
                             // error itself goes to stderr, which keeps stdout to the figures.
                             files.append(path);
                             if (error != cv::ImageDownloadError::None)
                                 QTextStream(stderr) << "image error " << int(error) << "\n";
                         });
        QObject::connect(&covers, &cv::CoverDownloadQueue::didFinishDownloading, &loop,
                         &QEventLoop::quit);
        covers.start({{1, elementText(xml, QStringLiteral("coverfront"))},
                      {2, elementText(xml, QStringLiteral("coverback"))}});
        loop.exec();
        // Each cover without a file counts as a failure of its own, so one barcode can add two.
        // Removing the files is part of the timed span.
        for (const QString& file : files) {
            if (file.isEmpty())
                ++failures;
            else
                QFile::remove(file);
        }
    }
    // Both figures are taken before the encoding runs below, so they cover the barcode loop alone.
    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const double cpuMs = (cpuSeconds() - cpuStart) * 1000.0;

    QElapsedTimer encodeTimer;
    encodeTimer.start();
    constexpr int kEncodes = 2000;
    auto search = cv::CBSearchComic::newSearchWithType(environment, cv::ComicQuerySeriesSearch,
                                                       {{"barcode", codes[0]}, {"language", "en"}});
    qsizetype length = 0;
    for (int i = 0; i < kEncodes; ++i)
        length += search->makeQueryForType(cv::ComicQuerySeriesSearch).size();
    // Nanoseconds to microseconds, then per query: 4000000 ns over 2000 encodes is 2 us. Making
    // the search object falls inside the timer too, spread over all encodes.
    const double encodeUs = static_cast<double>(encodeTimer.nsecsElapsed()) / 1e3 / kEncodes;

    QTextStream out(stdout);
    out << "online_barcodes: " << barcodes << " count\n";
    out << "online_failures: " << failures << " count\n";
    out << "online_wall_per_barcode: " << wallMs / barcodes << " ms\n";
    out << "online_cpu_per_barcode_client_and_fake: " << cpuMs / barcodes << " ms\n";
    out << "online_query_encode: " << encodeUs << " us\n";
    out << "online_query_length: " << length / kEncodes << " chars\n";
    return failures == 0 ? 0 : 1;
}
