// Barcodes added end to end against the loopback fake answering at once: one series query per
// code served one at a time, then per matched issue its details query, front and back cover
// downloads, and the insertion into a real package (loaded through the parsing rows, covers
// moved into its Images folder, saved at the end). The fake runs on a thread of its own, so the
// main thread's CPU time is the time spent in our code. Prints one figure a line as
// "name: value unit".

#include "document/BundleInfo.h"
#include "document/DatabasePackage.h"
#include "document/DocumentPreferences.h"
#include "document/DocumentSchema.h"
#include "document/OnlineItemAdder.h"
#include "document/PackageError.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "foundation/UrlOpener.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/NotificationCenter.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "online/BarcodeSearchQueue.h"
#include "online/CBAddController.h"
#include "online/DocumentAddTarget.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/online/FakeOnlineServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <ctime>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace
{

class NoAlerts : public cv::Alerts
{
public:
    int ask(const cv::AlertQuestion&) override { return 0; }
};

class NoBrowser : public cv::UrlOpener
{
public:
    bool openUrl(const QUrl&) override { return false; }
};

// The open document's side of the model, as plain values.
class BenchModelEnvironment : public cv::model::ModelEnvironment
{
public:
    QString imageFolder() const override { return images; }
    cv::model::UndoSink* undoSink() const override { return nullptr; }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::uint32_t random(std::uint32_t bound) override { return bound ? ++m_counter % bound : 0; }
    QLocale locale() const override { return QLocale::c(); }
    QVariant userDefault(const QString& key) const override { return defaults.value(key); }
    void setPreference(const QString& key, const QVariant& value) override
    {
        defaults.insert(key, value);
    }
    cv::model::NotificationCenter& notificationCenter() const override { return notifications; }

    QString images;
    QHash<QString, QVariant> defaults;
    mutable cv::model::NotificationCenter notifications;

private:
    std::uint32_t m_counter = 0;
};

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

bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// One exact series reply per barcode and one details reply per issue.
bool writeFixtures(const QString& folder, const QStringList& codes)
{
    for (int i = 0; i < codes.size(); ++i) {
        const QString issue = QString::number(7000 + i);
        const QString number = QString::number(i + 1);
        const bool ok =
            writeText(folder + u"/searchseries/barcode-%1.xml"_s.arg(codes[i]),
                      uR"(<seriesinfo><serieslist><series><script>details</script><id>100</id>
<title>Night Owl</title><issuelist><issue><id>100|%1</id><issuenr>%2</issuenr>
<issuetitle>Part %2</issuetitle><issuefront>yes</issuefront><issueback>yes</issueback>
<barcode>%3</barcode><barcodematch>true</barcodematch></issue></issuelist></series>
</serieslist></seriesinfo>)"_s.arg(issue, number, codes[i])) &&
            writeText(folder + u"/details/%1.xml"_s.arg(issue),
                      uR"(<comicinfo><comiclist><comic><bpcomicid>%1</bpcomicid>
<bpseriesid>100</bpseriesid><mainsection><title>Part %2</title><series>
<displayname>Night Owl</displayname><bpseriesid>100</bpseriesid></series>
<plot>Issue %2.</plot></mainsection><issuenr>%2</issuenr><barcode>%3</barcode>
<publisher><displayname>Arcadia Press</displayname></publisher>
<coverfront>{{base}}/images/%1-front.png</coverfront>
<coverback>{{base}}/images/%1-back.png</coverback></comic></comiclist></comicinfo>)"_s.arg(
                          issue, number, codes[i]));
        if (!ok)
            return false;
    }
    return true;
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
    const int barcodes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;

    QTemporaryDir folder;
    QStringList codes;
    for (int i = 0; i < barcodes; ++i)
        codes << u"7619413%1"_s.arg(i, 10, 10, QLatin1Char('0'));
    const QString fixtures = folder.filePath(u"fixtures"_s);
    if (!writeFixtures(fixtures, codes))
        return 1;

    QThread serverThread;
    serverThread.start();
    auto* server = new cv::test::FakeOnlineServer(fixtures);
    server->moveToThread(&serverThread);
    bool listening = false;
    QMetaObject::invokeMethod(
        server, [&] { listening = server->listen(); }, Qt::BlockingQueuedConnection);
    if (!listening)
        return 1;

    cv::CBComicApplicationDelegate metadata;
    metadata.init();
    QNetworkAccessManager network;
    cv::FixedOnlineSettings settings;
    settings.queryHostValue = server->baseUrl();
    settings.applicationVersionValue = u"1.0.0"_s;
    NoAlerts alerts;
    NoBrowser browser;
    cv::OnlineEnvironment environment(network, settings, alerts, browser);
    environment.setTemporaryFolder(folder.filePath(u"downloads"_s));
    QDir().mkpath(environment.temporaryFolder());
    cv::document::UserDefaults defaults{QString()};
    defaults.setValue(u"kSearchPreferencesDownloadFrontCover"_s, 1);
    defaults.setValue(u"kSearchPreferencesDownloadBackCover"_s, 1);
    const cv::SearchResultServices services{environment, metadata, defaults};

    cv::document::DatabasePackage package(folder.filePath(u"Bench.vdxp"_s));
    cv::document::DocumentPreferences preferences;
    cv::document::PackageError error;
    auto store = package.create(cv::document::documentSchemaMapping(), preferences,
                                cv::document::BundleInfo::userSeed(), &error);
    if (!store)
        return 1;
    BenchModelEnvironment modelEnvironment;
    modelEnvironment.images = package.imagesPath();
    modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
    modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadPlot"_s, 1);
    cv::model::Context context(*store, cv::document::documentSchemaMapping(),
                               cv::model::Context::Role::Main);
    context.setEnvironment(&modelEnvironment);
    cv::document::OnlineItemAdder adder(context, metadata, alerts);
    cv::DocumentAddTarget target(adder);
    TimedTarget timedTarget(target);
    cv::CBAddController controller(timedTarget, alerts);
    cv::BarcodeSearchQueue queue(services);

    QElapsedTimer wall;
    wall.start();
    const double processStart = processCpuSeconds();
    const double threadStart = threadCpuSeconds();

    QEventLoop loop;
    QObject::connect(&queue, &cv::BarcodeSearchQueue::queueDidEmpty, &loop, &QEventLoop::quit);
    queue.receiveBarcodes(codes);
    loop.exec();
    const double searchMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const int queued = queue.queueCheckedResults(controller);
    QObject::connect(&controller, &cv::CBAddController::runDidEnd, &loop, &QEventLoop::quit);
    controller.startAdding();
    loop.exec();

    const double wallMs = static_cast<double>(wall.nsecsElapsed()) / 1e6;
    const double threadMs = (threadCpuSeconds() - threadStart) * 1000.0;
    const double processMs = (processCpuSeconds() - processStart) * 1000.0;
    const int requests = [&] {
        int count = 0;
        QMetaObject::invokeMethod(
            server, [&] { count = static_cast<int>(server->requests().size()); },
            Qt::BlockingQueuedConnection);
        return count;
    }();
    const qsizetype covers = QDir(package.imagesPath()).entryList(QDir::Files).size();
    const qsizetype leftovers = QDir(environment.temporaryFolder()).entryList(QDir::Files).size();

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

    QMetaObject::invokeMethod(server, &QObject::deleteLater);
    serverThread.quit();
    serverThread.wait();
    return queued == barcodes && controller.addedCount() == barcodes && leftovers == 0 ? 0 : 1;
}
