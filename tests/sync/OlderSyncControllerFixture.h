/*
 * Runs the sync controller against a fake server that listens on this machine, with test objects
 * in place of the application's document, account, alerts and refresher. makeController() wires
 * them together; a test starts the sync, calls settle() to let the event loop finish it, then
 * reads what was recorded. The document keeps its preferences in two plain maps and its recorded
 * deletions in a list, so a test can set them up beforehand and inspect them afterwards. The
 * fixture owns the objects the controller works with, so it must outlive the controller.
 */
#pragma once

// The older sync window's controller over a real store, the loopback service and scripted
// alerts: the document, account and online refresh it reaches, as the application gives them.

#include "OlderSyncFixture.h"
#include "TestRefresher.h"

#include "support/oldersync/FakeOlderSyncServer.h"
#include "support/online/RecordingAlerts.h"
#include "support/ui/RecordingUrlOpener.h"
#include "sync/NimboraSyncController.h"
#include "sync/OlderSyncPorts.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace cv::test
{

class TestOlderSyncDocument : public sync::OlderSyncDocument
{
public:
    explicit TestOlderSyncDocument(EntityStoreFixture& store)
        : m_store(store)
    {
    }
    model::Context& mainContext() override { return m_store.main(); }
    // A key in both maps gives the database value; a key in neither gives an invalid QVariant.
    QVariant preferenceForKey(const QString& key) const override
    {
        return database.contains(key) ? database.value(key) : application.value(key);
    }
    // The reverse order: the application value wins and the database is the fallback.
    QVariant applicationPreferenceForKey(const QString& key) const override
    {
        return application.contains(key) ? application.value(key) : database.value(key);
    }
    void setApplicationPreference(const QString& key, const QVariant& value) override
    {
        application.insert(key, value);
    }
    void removeDatabasePreference(const QString& key) override { database.remove(key); }
    bool saveDocument(QString* error) override
    {
        // Counted before the save, so a failed save counts too.
        ++saves;
        return m_store.main().save(error);
    }
    bool recordDeletionsBeforeCommit(const QStringList& hashes, QString*) override
    {
        // Appends without looking for duplicates and leaves the error text untouched, since it
        // cannot fail.
        deleted << hashes;
        return true;
    }
    void dropUncommittedDeletions(const QStringList& hashes) override
    {
        // Removes each matching entry, including repeats from earlier calls: A, B, A without A
        // leaves B.
        deleted.removeIf([&hashes](const QString& hash) { return hashes.contains(hash); });
    }

    QStringList deleted;
    QVariantMap database;
    QVariantMap application;
    int saves = 0;

private:
    EntityStoreFixture& m_store;
};

class TestAccount : public sync::NimboraAccount
{
public:
    QString tavuserName() const override { return user; }
    QString tavpassword() const override { return password; }
    QString user = QStringLiteral("kim");
    QString password = QStringLiteral("secret");
};

class OlderSyncControllerFixture : public OlderSyncFixture
{
protected:
    OlderSyncControllerFixture()
    {
        EXPECT_TRUE(server.listen());
        address = server.baseUrl();
    }

    std::unique_ptr<sync::NimboraSyncController> makeController()
    {
        sync::NimboraSyncServices services{document, account, alerts, urls, metadata};
        services.refresher = &refresher;
        // Reads the field at call time, so a test may change address after the controller is made.
        services.serviceAddress = [this] { return address; };
        services.makerSite = [] { return QStringLiteral("http://maker.example"); };
        services.appVersion = QStringLiteral("1.0.0");
        services.logPath = scratch.filePath(QStringLiteral("nimborasynch.log"));
        return std::make_unique<sync::NimboraSyncController>(services);
    }
    // Waits until the controller rests: idle with no sheet, or showing a panel.
    static bool
    settle(sync::NimboraSyncController& c,
           sync::NimboraSyncController::State rest = sync::NimboraSyncController::State::Idle)
    {
        // Both conditions must hold at once, for up to 20 seconds; false means time ran out. A
        // controller already at rest returns at once, so start the work first.
        return QTest::qWaitFor([&] { return c.state() == rest && !c.progressShown(); }, 20'000);
    }
    // The informative texts of the alerts shown so far.
    QStringList alertTexts() const
    {
        QStringList texts;
        for (const AlertQuestion& a : alerts.shown)
            texts.append(a.informativeText);
        return texts;
    }
    QStringList actionsSent() const
    {
        // A request without an action is listed by method and path, such as "GET /c.jpg".
        QStringList out;
        for (const OlderSyncRequest& r : server.requests())
            out.append(r.action.isEmpty() ? QString::fromUtf8(r.method) + u' ' + r.path : r.action);
        return out;
    }
    // A saved comic with a cloud twin made from it (the twin may be changed first).
    model::CBComic* savedComic(const QString& hash, const QString& title)
    {
        model::CBComic* comic = newComic(hash, title);
        EXPECT_TRUE(main().save());
        return comic;
    }
    // A record for the service only: made from a comic that is then dropped.
    QString cloudOnlyRecord(const QString& hash, const QString& title, const QString& tavId = {})
    {
        model::CBComic* comic = newComic(hash, title);
        if (!tavId.isEmpty())
            comic->setTAVID(tavId);
        // Must come before the rollback, which discards the comic the record is written from.
        const QString record = recordOf(*comic);
        main().rollback();
        return record;
    }

public:
    FakeOlderSyncServer server;
    QString address;

protected:
    // The store belongs to the base class, so it is built before this document and destroyed after
    // it.
    TestOlderSyncDocument document{store};
    TestAccount account;
    RecordingAlerts alerts;
    RecordingUrlOpener urls;
    TestRefresher refresher;
};

} // namespace cv::test
