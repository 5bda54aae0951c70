/*
 * Gives sync tests a real document and controller while the server, secrets, alerts, covers and
 * saves are under the test's control. A test calls openDatabase first, which builds document,
 * account and controller in that order, then prepares the server and the stored counts.
 * synchronizeWithCloud performs the open-time checks, and runSync presses the button and waits for
 * the end. The callbacks built by services() read the fixture's members when called, so a test can
 * change an address or make saves fail between steps.
 */
#pragma once

// An open database, the fake cloud and a sync controller over both, with the account stored in
// memory and every question answered from a script.

#include "QStringPrinting.h"
#include "document/DocumentHarness.h"
#include "document/PreferenceStores.h"
#include "foundation/InMemorySecretStore.h"
#include "model/entities/CBCollectible.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/cloud/FakeCloudServer.h"
#include "support/ui/ScriptedAlerts.h"
#include "sync/CBAccountManager.h"
#include "sync/CBCloudSync.h"
#include "sync/FirstReconciliation.h"
#include "sync/TAVSyncService.h"

#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

namespace cv::test
{

class SyncRegistry : public CBComicApplicationDelegate
{
public:
    // init() runs after m_folder is set and inside this class's own constructor, so a call to
    // supportFolder() from there reaches the override and finds the path.
    explicit SyncRegistry(QString folder)
        : m_folder(std::move(folder))
    {
        init();
        awakeFromNib();
    }

protected:
    QString supportFolder() const override { return m_folder; }

private:
    QString m_folder;
};

class ScriptedReconciliation final : public sync::FirstReconciliation
{
public:
    // False unless a test changes it, so an unexpected reconciliation fails instead of passing
    // unnoticed.
    bool answer = false;
    int runs = 0;
    bool run() override
    {
        ++runs;
        return answer;
    }
};

class CloudSyncFixture : public testing::Test
{
protected:
    CloudSyncFixture()
        : registry(support.path())
    {
        CBApplicationDelegate::setShared(&registry);
        EXPECT_TRUE(server.listen());
        server.setAccount(u"reader"_qs, u"pw"_qs, u"1001"_qs);
        syncAddress = server.syncUrl();
    }
    ~CloudSyncFixture() override
    {
        // The controller goes first because it was built over the account and the document, and
        // the account's lambdas reach into the document. The shared registry pointer is cleared
        // last, before the registry member is destroyed.
        sync.reset();
        account.reset();
        if (document)
            document->close();
        CBApplicationDelegate::setShared(nullptr);
    }

    // Can be called again in one test; the server and its records stay, which lets a second
    // database read what the first one pushed.
    void openDatabase(const QStringList& titles)
    {
        document = harness.open(harness.makePackage(titles));
        ASSERT_TRUE(document);
        account = std::make_unique<sync::CBAccountManager>(
            secrets, u"Comic Vardex Nimbora Sync"_qs,
            sync::CBAccountManager::Settings{
                [this](const QString& key) {
                    return document->preferences().applicationPreferenceForKey(key);
                },
                [this](const QVariant& value, const QString& key) {
                    document->preferences().setApplicationPreference(value, key);
                }});
        account->setTavuserName(u"reader"_qs);
        account->setTavpassword(u"pw"_qs);
        sync = std::make_unique<sync::CBCloudSync>(services());
    }

    // Dereferences the document and the account, so openDatabase must have made both. Tests call
    // it again to build a fresh controller over the same database.
    sync::CBCloudSync::Services services()
    {
        sync::CBCloudSync::Services s{*document, *account, alerts};
        s.syncURL = [this] { return QUrl(syncAddress); };
        s.applicationVersion = u"1.2.3"_qs;
        s.firstReconciliation = &reconciliation;
        s.urlMessage = [this](const QString& message, const QString&,
                              sync::CBCloudSync::MessageButtons) {
            urlMessages << message;
            // With no scripted answer the message is taken as acknowledged with OK; otherwise
            // answers are used in the order they were queued.
            if (urlAnswers.empty())
                return int(sync::CBCloudSync::kOK);
            const int answer = urlAnswers.front();
            urlAnswers.pop_front();
            return answer;
        };
        s.fetchCover = [this](const QUrl& url) {
            fetched << url;
            return coverBytes;
        };
        s.saveContext = [this](QString* error) {
            // Each failing save uses up one count, so failSaves = 1 fails once and the next save
            // goes to the real context.
            if (failSaves > 0) {
                --failSaves;
                *error = u"disk full"_qs;
                return false;
            }
            return document->context()->save(error);
        };
        s.timeout = std::chrono::milliseconds(3000);
        return s;
    }

    QVariant stored(const char* key) const
    {
        return document->preferences().preferenceForKey(QLatin1String(key));
    }
    void store(const QVariant& value, const char* key)
    {
        document->preferences().setPreference(value, QLatin1String(key));
    }

    std::vector<model::CBCollectible*> items() const
    {
        std::vector<model::CBCollectible*> found;
        for (model::Object* object : document->context()->fetch({u"Comic"_qs}).objects)
            found.push_back(static_cast<model::CBCollectible*>(object));
        return found;
    }

    // The sync button, then waits for the run's end.
    // A successful run ends with "Finished syncing changes", answered here.
    void runSync()
    {
        // A disabled button ends the helper here, before an answer is queued that no alert would
        // take.
        ASSERT_TRUE(sync->syncButtonEnabled());
        alerts.answerNext(0);
        sync->syncChanges();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !sync->isRunning(); }, 20000));
        QTest::qWait(20);
        // An unused answer means that the finishing alert never came.
        EXPECT_TRUE(alerts.scriptUsedUp());
    }

    // Declared before the registry, whose constructor needs this folder's path; members are built
    // in the order of declaration.
    QTemporaryDir support;
    SyncRegistry registry;
    DocumentHarness harness;
    FakeCloudServer server;
    QString syncAddress;
    InMemorySecretStore secrets;
    ScriptedAlerts alerts;
    ScriptedReconciliation reconciliation;
    QStringList urlMessages;
    std::deque<int> urlAnswers;
    QList<QUrl> fetched;
    QByteArray coverBytes;
    int failSaves = 0;
    std::unique_ptr<document::CBComicDocument> document;
    std::unique_ptr<sync::CBAccountManager> account;
    std::unique_ptr<sync::CBCloudSync> sync;
};

} // namespace cv::test
