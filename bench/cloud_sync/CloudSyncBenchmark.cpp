// The cloud sync at scale: 10,000 changed comics pushed into an empty cloud, then 10,000 server
// changes pulled into an empty database in chunks of 100, each through the real engine, the real
// sync controller over a real package and the loopback fake cloud.
//
//   cloud_push_10k: <seconds> s
//   cloud_pull_10k: <seconds> s
//   cloud_rss_growth: <megabytes> MB

#include "document/Backups.h"
#include "document/BundleInfo.h"
#include "document/CBComicDocument.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "foundation/InMemorySecretStore.h"
#include "foundation/QtScheduler.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/cloud/FakeCloudServer.h"
#include "sync/CBAccountManager.h"
#include "sync/CBCloudSync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace
{

using namespace Qt::StringLiterals;
using namespace cv;

// Both the size of the source database and the number of comics the pull is checked against.
constexpr int kComics = 10000;

class Registry : public CBComicApplicationDelegate
{
public:
    explicit Registry(QString folder)
        : m_folder(std::move(folder))
    {
        // Both calls need m_folder set first. Made from this constructor's body, virtual calls
        // reach the supportFolder() override below, which they could not do from the base class's
        // constructor.
        init();
        awakeFromNib();
    }

protected:
    QString supportFolder() const override { return m_folder; }

private:
    QString m_folder;
};

class SilentAlerts final : public Alerts
{
public:
    // Answers 0 to every question, so a run never waits for a person. Questions other than the
    // expected one go to stderr, which keeps stdout to the figures alone.
    int ask(const AlertQuestion& question) override
    {
        if (question.message != u"Sync with TAV Cloud"_s)
            std::fprintf(stderr, "%s: %s\n", qPrintable(question.message),
                         qPrintable(question.informativeText));
        return 0;
    }
};

// Reads the VmRSS line, which the kernel gives in kB: "VmRSS: 204800 kB" loses its label, is split
// at the space and becomes 204800 / 1024 = 200 MB. Answers 0 when the file can't be opened or has
// no such line.
double residentMegabytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// home is declared first and so destroyed last: its folder, which holds the packages, outlives the
// other members.
struct Environment {
    QTemporaryDir home;
    document::UserDefaults defaults{QString(), document::BundleInfo::registeredDefaults()};
    QtScheduler scheduler;
    model::NotificationCenter notifications;
    document::Backups backups;
    InMemorySecretStore secrets;
    SilentAlerts alerts;

    Environment() { defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, false); }

    // Returns null when the package can't be created. With `comics` at 0 the loop is skipped and
    // the database stays empty, as the pull's target needs.
    std::unique_ptr<document::CBComicDocument> newDatabase(const QString& name, int comics)
    {
        auto document = std::make_unique<document::CBComicDocument>(document::DocumentServices{
            defaults, scheduler, notifications, backups, home.path(), home.path()});
        document::PackageError error;
        if (!document->createNew(home.filePath(name + u".vdxp"_s), &error))
            return nullptr;
        for (int i = 0; i < comics; ++i) {
            auto* comic = model::CBItem::newObjectWithEntityName(u"Comic"_s, *document->context());
            comic->setValueForKey(u"Title", u"Comic %1"_s.arg(i));
        }
        document->save(&error);
        return document;
    }
};

// Opens the sync over the database, runs its checks and one run; answers the seconds it took.
double syncOnce(Environment& environment, document::CBComicDocument& document,
                sync::CBAccountManager& account, const QString& url)
{
    sync::CBCloudSync::Services services{document, account, environment.alerts};
    // The address is captured by value, so the function doesn't depend on the caller's string
    // staying alive.
    services.syncURL = [url] { return QUrl(url); };
    services.applicationVersion = u"1.0.0"_s;
    services.timeout = std::chrono::milliseconds(30000);
    document.preferences().setApplicationPreference(false, u"kPreferencesShowViewCollection"_s);
    sync::CBCloudSync sync(services);
    QElapsedTimer clock;
    // Started after the controller is built, so the figure covers the checks and the run but not
    // the set-up.
    clock.start();
    sync.synchronizeWithCloud();
    // With nothing to send or fetch no run is started, and the -1 shows up as the printed figure.
    if (!sync.syncButtonEnabled()) {
        std::fprintf(stderr, "nothing to sync\n");
        return -1;
    }
    sync.syncChanges();
    QEventLoop loop;
    QTimer poll;
    // The run goes on through the event loop, so its end is polled every 10 ms, which may add
    // about that much to the time. A run already over by then still ends the loop at the first
    // tick.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!sync.isRunning())
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    return double(clock.elapsed()) / 1000.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir support;
    Registry registry(support.path());
    CBApplicationDelegate::setShared(&registry);
    Environment environment;
    test::FakeCloudServer server;
    if (!server.listen())
        return 1;
    // The name and password must match those given to the account manager below.
    server.setAccount(u"reader"_s, u"pw"_s, u"1001"_s);
    server.setChunkSizes(100, 100);
    // The server lives in this process, so whatever it holds counts in the resident memory
    // measured here.
    server.setKeepRequests(false);

    const double before = residentMegabytes();
    double push = 0;
    double pull = 0;
    {
        auto source = environment.newDatabase(u"Source"_s, kComics);
        sync::CBAccountManager account(environment.secrets, u"Comic Vardex Nimbora Sync"_s, {});
        account.setTavuserName(u"reader"_s);
        account.setTavpassword(u"pw"_s);
        push = syncOnce(environment, *source, account, server.syncUrl());
        source->close();

        // Uses the same server and account as the push, so the comics just pushed are what this
        // empty database has to pull. The push must therefore come first.
        auto target = environment.newDatabase(u"Target"_s, 0);
        pull = syncOnce(environment, *target, account, server.syncUrl());
        // A wrong count is only reported on stderr; the figures are still printed and the exit
        // code stays 0.
        const qsizetype pulled = target->context()->fetch({u"Comic"_s}).objects.size();
        if (pulled != kComics)
            std::fprintf(stderr, "pulled %lld of %d comics\n", qlonglong(pulled), kComics);
        target->close();
    }
    // Taken once the block has destroyed both documents and the account manager, so the growth is
    // what stays resident without them.
    const double after = residentMegabytes();
    std::printf("cloud_push_10k: %.2f s\n", push);
    std::printf("cloud_pull_10k: %.2f s\n", pull);
    std::printf("cloud_rss_growth: %.1f MB\n", after - before);
    // Cleared while the registry still exists, so the shared pointer never outlives it.
    CBApplicationDelegate::setShared(nullptr);
    return 0;
}
