// A burst of scanned barcodes through the add window's logic, end to end against the loopback
// fake on a thread of its own: the codes queue on the barcode tab, the tab searches them one at
// a time (each exact reply checks its issue and fetches its details for the preview), "Add
// Checked" hands the checked issues of every query to the add pipeline, and each becomes a comic
// with its covers in a real package. Prints one figure a line as "name: value unit"; the request
// count per comic leaves out the cover images.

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
#include "online/AddWindowPresenter.h"
#include "online/BarcodeTabPresenter.h"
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
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{

class NoAlerts : public cv::Alerts
{
public:
    int ask(const cv::AlertQuestion&) override
    {
        ++shown;
        return 1;
    }
    int shown = 0;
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

bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// Per code an exact series reply naming its one issue by the code, and the issue's details. The
// codes carry an add-on, so each names exactly one issue of a series of several.
bool writeFixtures(const QString& folder, const QStringList& codes)
{
    for (int i = 0; i < codes.size(); ++i) {
        const QString issue = QString::number(7000 + i);
        const QString number = QString::number(i + 1);
        const QString series = QString::number(100 + i % 12);
        const bool ok =
            writeText(folder + u"/searchseries/barcode-%1.xml"_s.arg(codes[i]),
                      uR"(<seriesinfo><serieslist><series><script>details</script><id>%4</id>
<title>Night Owl %4</title><issuelist><issue><id>%4|%1</id><issuenr>%2</issuenr>
<issuetitle>Part %2</issuetitle><issuefront>yes</issuefront><issueback>yes</issueback>
<barcode>%3</barcode><barcodematch>true</barcodematch></issue></issuelist></series>
</serieslist></seriesinfo>)"_s.arg(issue, number, codes[i], series)) &&
            writeText(folder + u"/details/%1.xml"_s.arg(issue),
                      uR"(<comicinfo><comiclist><comic><bpcomicid>%1</bpcomicid>
<bpseriesid>%4</bpseriesid><mainsection><title>Part %2</title><series>
<displayname>Night Owl %4</displayname><bpseriesid>%4</bpseriesid></series>
<plot>Issue %2.</plot></mainsection><issuenr>%2</issuenr><barcode>%3</barcode>
<publisher><displayname>Arcadia Press</displayname></publisher>
<coverfront>{{base}}/images/%1-front.png</coverfront>
<coverback>{{base}}/images/%1-back.png</coverback></comic></comiclist></comicinfo>)"_s.arg(
                          issue, number, codes[i], series));
        if (!ok)
            return false;
    }
    return true;
}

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
    const int barcodes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;

    QTemporaryDir folder;
    QStringList codes;
    for (int i = 0; i < barcodes; ++i)
        codes << u"761941300%1"_s.arg(i, 8, 10, QLatin1Char('0'));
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
    cv::model::Context context(*store, cv::document::documentSchemaMapping(),
                               cv::model::Context::Role::Main);
    context.setEnvironment(&modelEnvironment);
    cv::document::OnlineItemAdder adder(context, metadata, alerts);
    cv::DocumentAddTarget target(adder);
    cv::CBAddController pipeline(target, alerts);
    QDir().mkpath(folder.filePath(u"support"_s));
    cv::AddWindowPresenter window(services, pipeline, defaults, folder.filePath(u"support"_s));

    QElapsedTimer wall;
    wall.start();
    window.receiveBarcodes(codes);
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
    QMetaObject::invokeMethod(
        server,
        [&] {
            for (const cv::test::FakeOnlineRequest& request : server->requests()) {
                ++requests;
                imageRequests += request.path.startsWith(u"/images/"_s) ? 1 : 0;
            }
        },
        Qt::BlockingQueuedConnection);
    const int added = pipeline.addedCount();
    const qsizetype leftovers = QDir(environment.temporaryFolder()).entryList(QDir::Files).size();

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
    out << "barcode_burst_200_alerts: " << alerts.shown << " count\n";
    out << "barcode_burst_200_temporary_files_left: " << leftovers << " count\n";

    QMetaObject::invokeMethod(server, &QObject::deleteLater);
    serverThread.quit();
    serverThread.wait();
    return added == barcodes && leftovers == 0 && alerts.shown == 0 ? 0 : 1;
}
