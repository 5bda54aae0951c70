/*
 * Sets up in one constructor call what a barcode benchmark runs against, inside a temporary
 * folder. The constructor makes the codes, writes their XML replies, starts the fake server and
 * only then gives its address to the online environment; the package and the objects that add to
 * it come last. A failed step ends this early and leaves m_target null, so callers must test
 * ready() first. The server's listen(), requests() and deletion go through its own thread.
 */
#include "BarcodeBench.h"

#include "document/BundleInfo.h"
#include "document/DocumentSchema.h"
#include "document/OnlineItemAdder.h"
#include "document/PackageError.h"
#include "model/store/Context.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "online/DocumentAddTarget.h"
#include "online/OnlineEnvironment.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace cv::bench
{

namespace
{

// Makes missing parent folders first, since QFile::open does not create them. An empty text still
// counts as written, because write() then returns 0.
bool writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

// One exact series reply per code, naming its one issue by the code, and the issue's details.
bool writeFixtures(const QString& folder, const QStringList& codes,
                   const BarcodeBench::SeriesOfCode& seriesOfCode)
{
    // Index 3 gives issue 7003 with number 4, and its details lie in details/7003.xml. All five
    // strings go into one arg() call, which fills the places in a single pass, so a percent sign
    // in a title is not taken for a place.
    for (int i = 0; i < codes.size(); ++i) {
        const QString issue = QString::number(7000 + i);
        const QString number = QString::number(i + 1);
        const BarcodeBench::Series series = seriesOfCode(i);
        const bool ok =
            writeText(folder + u"/searchseries/barcode-%1.xml"_s.arg(codes[i]),
                      uR"(<seriesinfo><serieslist><series><script>details</script><id>%4</id>
<title>%5</title><issuelist><issue><id>%4|%1</id><issuenr>%2</issuenr>
<issuetitle>Part %2</issuetitle><issuefront>yes</issuefront><issueback>yes</issueback>
<barcode>%3</barcode><barcodematch>true</barcodematch></issue></issuelist></series>
</serieslist></seriesinfo>)"_s.arg(issue, number, codes[i], series.id, series.title)) &&
            writeText(folder + u"/details/%1.xml"_s.arg(issue),
                      uR"(<comicinfo><comiclist><comic><bpcomicid>%1</bpcomicid>
<bpseriesid>%4</bpseriesid><mainsection><title>Part %2</title><series>
<displayname>%5</displayname><bpseriesid>%4</bpseriesid></series>
<plot>Issue %2.</plot></mainsection><issuenr>%2</issuenr><barcode>%3</barcode>
<publisher><displayname>Arcadia Press</displayname></publisher>
<coverfront>{{base}}/images/%1-front.png</coverfront>
<coverback>{{base}}/images/%1-back.png</coverback></comic></comiclist></comicinfo>)"_s.arg(
                          issue, number, codes[i], series.id, series.title));
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

BarcodeBench::BarcodeBench(int count, const SeriesOfCode& seriesOfCode, int alertReply)
    : m_alerts(alertReply)
    , m_package(m_folder.filePath(u"Bench.vdxp"_s))
{
    // Index 42 gives 76194130000000042. The codes must exist before startServer, which writes the
    // fixtures from them.
    for (int i = 0; i < count; ++i)
        m_codes << u"7619413%1"_s.arg(i, 10, 10, QLatin1Char('0'));
    if (!startServer(seriesOfCode))
        return;
    m_metadata.init();
    m_settings.queryHostValue = m_server->baseUrl();
    m_settings.applicationVersionValue = u"1.0.0"_s;
    m_environment = std::make_unique<OnlineEnvironment>(m_network, m_settings, m_alerts, m_browser);
    m_environment->setTemporaryFolder(m_folder.filePath(u"downloads"_s));
    QDir().mkpath(m_environment->temporaryFolder());
    m_defaults.setValue(u"kSearchPreferencesDownloadFrontCover"_s, 1);
    m_defaults.setValue(u"kSearchPreferencesDownloadBackCover"_s, 1);
    m_services = std::make_unique<SearchResultServices>(
        SearchResultServices{*m_environment, m_metadata, m_defaults});
    openPackage();
}

BarcodeBench::~BarcodeBench()
{
    // The server belongs to m_serverThread, so its deletion is queued there. It is null when the
    // fixtures could not be written; the thread was then never started, and quit() and wait()
    // return at once.
    if (m_server)
        QMetaObject::invokeMethod(m_server, &QObject::deleteLater);
    m_serverThread.quit();
    // A QThread must have ended before it is destroyed, so this blocks until it has.
    m_serverThread.wait();
}

int BarcodeBench::countOf(int argc, char** argv)
{
    return argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
}

bool BarcodeBench::startServer(const SeriesOfCode& seriesOfCode)
{
    const QString fixtures = m_folder.filePath(u"fixtures"_s);
    if (!writeFixtures(fixtures, m_codes, seriesOfCode))
        return false;
    m_serverThread.start();
    m_server = new test::FakeOnlineServer(fixtures);
    m_server->moveToThread(&m_serverThread);
    // Run on the server's thread, after the move, so that objects listen() creates belong to that
    // thread. The blocking call keeps the captured local alive until the result is in; without a
    // started thread it would wait forever.
    bool listening = false;
    QMetaObject::invokeMethod(
        m_server, [&] { listening = m_server->listen(); }, Qt::BlockingQueuedConnection);
    return listening;
}

void BarcodeBench::openPackage()
{
    document::PackageError error;
    m_store = m_package.create(document::documentSchemaMapping(), m_preferences,
                               document::BundleInfo::userSeed(), &error);
    if (!m_store)
        return;
    m_modelEnvironment.images = m_package.imagesPath();
    m_modelEnvironment.defaults.insert(u"kSearchPreferencesDownloadTitle"_s, 1);
    m_context = std::make_unique<model::Context>(*m_store, document::documentSchemaMapping(),
                                                 model::Context::Role::Main);
    m_context->setEnvironment(&m_modelEnvironment);
    m_adder = std::make_unique<document::OnlineItemAdder>(*m_context, m_metadata, m_alerts);
    // Made last, from the whole chain above, so a set m_target means that every earlier step
    // succeeded.
    m_target = std::make_unique<DocumentAddTarget>(*m_adder);
}

CBAddTarget& BarcodeBench::target()
{
    return *m_target;
}

void BarcodeBench::setModelDefault(const QString& key, const QVariant& value)
{
    m_modelEnvironment.defaults.insert(key, value);
}

QString BarcodeBench::folder(const QString& name) const
{
    const QString path = m_folder.filePath(name);
    QDir().mkpath(path);
    return path;
}

qsizetype BarcodeBench::coverFiles() const
{
    // Counts only files directly in the folder, not those in subfolders.
    return QDir(m_package.imagesPath()).entryList(QDir::Files).size();
}

qsizetype BarcodeBench::temporaryFilesLeft() const
{
    return QDir(m_environment->temporaryFolder()).entryList(QDir::Files).size();
}

QList<test::FakeOnlineRequest> BarcodeBench::requests() const
{
    // The lambda fills this local by reference while the caller waits. Called from the server's
    // own thread, it would deadlock.
    QList<test::FakeOnlineRequest> requests;
    QMetaObject::invokeMethod(
        m_server, [&] { requests = m_server->requests(); }, Qt::BlockingQueuedConnection);
    return requests;
}

} // namespace cv::bench
