// The older whole-collection sync as a user meets it: the settings file names the cloud, the older
// sync service and the online database (all on the loopback), the account is entered in
// Online > My TAV Account..., and Online > Sync with TAV Cloud... finds a database never synced
// against a cloud that holds comics, so its first reconciliation opens the older sync window.
// Upload makes the service like the database and download makes the database like the service,
// on every compared field; the cloud sync then keeps the cloud's update count. Comics the user
// asked never to be offered for linking stay so in a database that pulls them through either sync.

#include "../sync/QStringPrinting.h"
#include "OnlineJourneyFixture.h"

#include "app/exampledb/ExampleDatabaseWriter.h"
#include "app/wiring/CloudSettings.h"
#include "app/wiring/OlderSyncWindow.h"
#include "document/CBComicDocument.h"
#include "document/DocumentPreferences.h"
#include "document/UserDefaults.h"
#include "foundation/XmlDocument.h"
#include "model/xml/CloudItemXml.h"
#include "model/xml/ItemXmlElements.h"
#include "online/widgets/CBAddUpdateWindowController.h"
#include "support/cloud/FakeCloudServer.h"
#include "support/oldersync/FakeOlderSyncServer.h"
#include "sync/CBCloudSync.h"
#include "sync/CBNimboraSyncItem.h"
#include "sync/NimboraListBuilder.h"
#include "sync/NimboraSyncController.h"
#include "sync/NimboraSyncLog.h"
#include "sync/widgets/CBMyTavAccountWindowController.h"
#include "sync/widgets/CloudSyncWindow.h"
#include "sync/widgets/NimboraSyncWindow.h"
#include "ui/CBCheckboxMessageController.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

// Answers each alert by its title (the default button for the others) and keeps them all.
class AnsweringAlerts final : public Alerts
{
public:
    int ask(const AlertQuestion& question) override
    {
        asked.append(question);
        return answers.value(question.message, question.defaultButton);
    }
    QStringList texts() const
    {
        QStringList out;
        for (const AlertQuestion& a : asked)
            out.append(a.informativeText);
        return out;
    }
    QHash<QString, int> answers;
    QList<AlertQuestion> asked;
};

class OlderSyncJourneyTest : public OnlineJourneyFixture
{
protected:
    OlderSyncJourneyTest() { answerWith(answering); }

    // The settings as the preferences window stores them, and the two services listening; then
    // the example database cut down to three comics, never synced.
    void SetUp() override
    {
        ASSERT_TRUE(cloud.listen());
        cloud.setAccount(u"reader"_s, u"secret"_s, u"1001"_s);
        ASSERT_TRUE(older.listen());
        older.requireAccount(u"reader"_s, u"secret"_s);
        defaults.setValue(QLatin1String(CloudSettingsKeys::kCloudSyncURL), cloud.syncUrl());
        defaults.setValue(QLatin1String(kNimboraSyncHostKey), older.baseUrl());

        QString problem;
        ASSERT_TRUE(exampledb::writeExampleDatabase(examplePath, &problem))
            << problem.toStdString();
        document::PackageError error;
        ASSERT_TRUE(session.openDocument(examplePath, &error)) << error.message.toStdString();
        showWindow();
        std::vector<model::CBComic*> all = comics();
        ASSERT_GT(all.size(), 3u);
        for (size_t i = 3; i < all.size(); ++i)
            context().deleteObject(*all[i]);
        ASSERT_TRUE(context().save());
        context().processPendingChanges();
        lists().reloadOutlineView();
        ASSERT_EQ(comics().size(), 3u);
        for (const model::CBComic* comic : comics())
            ASSERT_FALSE(comic->NimboraHash().isEmpty());
    }

    QString recordOf(const model::CBComic& comic) const
    {
        const model::ItemXmlElements elements(registry, QLocale(), QDateTime::currentDateTime());
        return model::CloudItemXml(elements).toXMLString(comic);
    }
    // Both services hold four comics: the first two of the database (the second one retitled
    // there) and two of their own; `linkedId` links the second of those to the online database.
    void fourRecords(const QString& linkedId = {})
    {
        const std::vector<model::CBComic*> local = comics();
        QStringList records{recordOf(*local[0]), recordOf(*local[1]).replace(
                                                     QRegularExpression(u"<title>[^<]*</title>"_s),
                                                     u"<title>Changed in the cloud</title>"_s)};
        for (const char* hash : {"cloud-1", "cloud-2"}) {
            auto* comic = dynamic_cast<model::CBComic*>(
                model::CBItem::newObjectWithEntityName(u"Comic"_s, context()));
            comic->setNimboraHash(QString::fromLatin1(hash));
            comic->setTitle(u"From the cloud "_s + QString::fromLatin1(hash));
            comic->setIssueNumber(hash[6] == '1' ? 1 : 2);
            if (hash[6] == '2' && !linkedId.isEmpty())
                comic->setTAVID(linkedId);
            records.append(recordOf(*comic));
        }
        context().rollback();
        context().processPendingChanges();
        for (const QString& record : records) {
            older.addRecord(record);
            const QString hash =
                QRegularExpression(u"<hash>([^<]*)</hash>"_s).match(record).captured(1);
            cloud.addRecord(hash, record);
        }
        ASSERT_EQ(older.hashes().size(), 4);
    }

    // Online > My TAV Account...: the account the two services accept.
    void signIn()
    {
        ASSERT_TRUE(trigger(u"showMyTAVAccount"_s));
        sync::CBMyTavAccountWindowController* account = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            account = window()->findChild<sync::CBMyTavAccountWindowController*>();
            return account && account->isVisible();
        }));
        account->userNameField()->setText(u"reader"_s);
        account->passwordField()->setText(u"secret"_s);
        QTest::mouseClick(account->okButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window()->findChild<sync::CBMyTavAccountWindowController*>(); }));
    }

    static QPushButton* button(QWidget& parent, const char* name)
    {
        return parent.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static bool resting(sync::NimboraSyncWindow& window)
    {
        return !window.progressPanel()->isVisible() && !window.changesPanel()->isVisible() &&
               button(window, "syncUp")->isEnabled();
    }

    // Online > Sync with TAV Cloud...: every modal window on the way is handled here; in the
    // older sync window `steps` run in turn, each answering true when it did its part, and the
    // window is closed after the last one.
    void syncWithTheCloud(std::vector<std::function<bool(sync::NimboraSyncWindow&)>> steps)
    {
        drive([this] { ASSERT_TRUE(trigger(u"syncWithNimbora"_s)); }, std::move(steps));
    }
    // Runs `start`, which returns once the windows it opened are closed, handling them.
    void drive(const std::function<void()>& start,
               std::vector<std::function<bool(sync::NimboraSyncWindow&)>> steps)
    {
        size_t next = 0;
        QElapsedTimer elapsed;
        elapsed.start();
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (elapsed.elapsed() > 60'000) {
                ADD_FAILURE() << "stuck at step " << next << " in "
                              << (modal ? modal->metaObject()->className() : "no window")
                              << " after the alerts "
                              << answering.texts().join(u'|').toStdString();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                return;
            }
            if (auto* offer = qobject_cast<CBCheckboxMessageController*>(modal)) {
                // The offer to link before a sync: declined, its "never ask" ticked when asked.
                if (offer->checkboxButton()->text() == u"Never ask again for these comics"_s) {
                    ++linkOffers;
                    offer->checkboxButton()->setChecked(neverAskAgain);
                }
                static_cast<QDialog*>(offer)->reject();
                return;
            }
            // The account window the older sync window's Login button opens.
            if (auto* account = qobject_cast<sync::CBMyTavAccountWindowController*>(modal)) {
                account->userNameField()->setText(u"reader"_s);
                account->passwordField()->setText(u"secret"_s);
                QTest::mouseClick(account->okButton(), Qt::LeftButton);
                return;
            }
            if (auto* options = qobject_cast<CBAddUpdateWindowController*>(modal)) {
                updateOptionsShownAfter = older.requests().size();
                refreshesWhenOptionsShown = requestsTo(u"/details.php"_s).size();
                QTest::mouseClick(button(*options, "okButton"), Qt::LeftButton);
                return;
            }
            // Back in the cloud sync window once the older sync window closed: it is closed too
            // unless it already closed itself.
            if (auto* cloudWindow = qobject_cast<sync::CloudSyncWindow*>(modal)) {
                QPushButton* syncButton = cloudWindow->syncButton();
                const bool idle = syncButton->text() == u"Sync Changes"_s &&
                                  cloudWindow->closeButton()->isEnabled();
                if (pressSyncChanges && !syncPressed && idle && syncButton->isEnabled()) {
                    syncPressed = true;
                    QTest::mouseClick(syncButton, Qt::LeftButton);
                    return;
                }
                if ((olderSyncShown || syncPressed || closeCloudWindow) && idle)
                    QTest::mouseClick(cloudWindow->closeButton(), Qt::LeftButton);
                return;
            }
            // The window's panels are sheets of their own over it.
            sync::NimboraSyncWindow* olderWindow = nullptr;
            for (QWidget* w = modal; w && !olderWindow; w = w->parentWidget())
                olderWindow = qobject_cast<sync::NimboraSyncWindow*>(w);
            if (!olderWindow || !olderWindow->isVisible())
                return;
            olderSyncShown = true;
            if (next < steps.size()) {
                if (steps[next](*olderWindow))
                    ++next;
                return;
            }
            QTest::mouseClick(button(*olderWindow, "closeButton"), Qt::LeftButton);
        });
        driver.start(20);
        start();
        driver.stop();
        EXPECT_EQ(next, steps.size()) << "the older sync window closed before every step ran";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    QStringList localHashes() const
    {
        QStringList hashes;
        for (const model::CBComic* comic : comics())
            hashes.append(comic->NimboraHash());
        hashes.sort();
        return hashes;
    }
    QStringList olderHashes() const
    {
        QStringList hashes = older.hashes();
        hashes.sort();
        return hashes;
    }
    // Each comic against the service's record on every compared field: the differences found.
    QStringList differences()
    {
        QStringList found;
        sync::NimboraSyncLog log(scratch.filePath(u"nimborasynch.log"_s));
        log.startRun();
        for (model::CBComic* comic : comics()) {
            const QString record = older.record(comic->NimboraHash());
            const XmlParseResult parsed =
                XmlDocument::parse((u"<pelmora><data><comicinfo><comiclist>"_s + record +
                                    u"</comiclist></comicinfo></data></pelmora>"_s)
                                       .toUtf8());
            if (!parsed.ok()) {
                found.append(comic->NimboraHash() + u": no record"_s);
                continue;
            }
            sync::CBNimboraSyncItem action(
                comic->objectID(), sync::kNimboraUpdate, sync::kNimboraUp,
                parsed.document->root().selectLast(sync::NimboraListBuilder::itemXPath()),
                comic->NimboraHash(), true);
            action.setContext(&context());
            if (action.compareWithCollectible({&log, u"now"_s}) != 0)
                found.append(action.updatesList());
        }
        return found;
    }
    // The cloud sync's count of the cloud's updates, kept in the database.
    int storedUpdateCount() const
    {
        return session.document()
            ->preferences()
            .preferenceForKey(QLatin1String(sync::CBCloudSync::kLastUpdateCountKey))
            .toInt();
    }

    test::FakeCloudServer cloud;
    test::FakeOlderSyncServer older;
    AnsweringAlerts answering;
    QTemporaryDir scratch;
    QString examplePath = dir.filePath(u"Example.vdxp"_s);
    bool olderSyncShown = false;
    // The offers to link seen, and whether "Never ask again for these comics" is ticked in them.
    int linkOffers = 0;
    bool neverAskAgain = false;
    // In the cloud sync window: Sync Changes pressed once, then closed; or closed as it shows.
    bool pressSyncChanges = false;
    bool syncPressed = false;
    bool closeCloudWindow = false;
    qsizetype updateOptionsShownAfter = -1;
    qsizetype refreshesWhenOptionsShown = -1;
};

TEST_F(OlderSyncJourneyTest, UploadMakesTheServiceEqualTheDatabase)
{
    fourRecords();
    signIn();
    answering.answers.insert(u"Upload Covers"_s, 1); // No
    syncWithTheCloud({[](sync::NimboraSyncWindow& w) {
                          if (!button(w, "syncUp")->isEnabled())
                              return false;
                          QTest::mouseClick(button(w, "syncUp"), Qt::LeftButton);
                          return true;
                      },
                      [](sync::NimboraSyncWindow& w) {
                          if (!w.changesPanel()->isVisible())
                              return false;
                          EXPECT_EQ(w.countLabel(sync::kNimboraRemove)->text(), u"2 out of 2"_s);
                          EXPECT_EQ(w.countLabel(sync::kNimboraAdd)->text(), u"1 out of 1"_s);
                          EXPECT_EQ(w.countLabel(sync::kNimboraUpdate)->text(), u"1 out of 1"_s);
                          QTest::mouseClick(button(*w.changesPanel(), "startUploadOrDownload"),
                                            Qt::LeftButton);
                          return true;
                      },
                      [](sync::NimboraSyncWindow& w) { return resting(w); }});
    EXPECT_TRUE(olderSyncShown);
    EXPECT_TRUE(answering.texts().contains(u"Changes processed successfully."_s))
        << answering.texts().join(u'|').toStdString();
    EXPECT_EQ(olderHashes(), localHashes());
    EXPECT_EQ(differences(), QStringList());
    EXPECT_EQ(storedUpdateCount(), cloud.updateCount());
    // Uploading under this revision allows downloading from now on.
    EXPECT_EQ(defaults.value(QLatin1String(sync::NimboraSyncController::kRevisionKey)).toInt(),
              sync::NimboraSyncController::kApplicationRevision);
}

// A fresh database against the same four comics: with every row ticked the database ends like
// the service. The settings file holds the revision an earlier upload wrote.
TEST_F(OlderSyncJourneyTest, DownloadMakesTheDatabaseEqualTheService)
{
    defaults.setValue(QLatin1String(sync::NimboraSyncController::kRevisionKey),
                      sync::NimboraSyncController::kApplicationRevision);
    fourRecords();
    signIn();
    answering.answers.insert(u"Download from TAV Cloud"_s, 1); // Yes
    syncWithTheCloud({[](sync::NimboraSyncWindow& w) {
                          if (!button(w, "syncDown")->isEnabled())
                              return false;
                          QTest::mouseClick(button(w, "syncDown"), Qt::LeftButton);
                          return true;
                      },
                      [](sync::NimboraSyncWindow& w) {
                          if (!w.changesPanel()->isVisible())
                              return false;
                          w.categoryBox(sync::kNimboraRemove)->click();
                          w.categoryBox(sync::kNimboraUpdate)->click();
                          QTest::mouseClick(button(*w.changesPanel(), "startUploadOrDownload"),
                                            Qt::LeftButton);
                          return true;
                      },
                      [](sync::NimboraSyncWindow& w) { return resting(w); }});
    EXPECT_TRUE(olderSyncShown);
    EXPECT_EQ(answering.texts().value(0),
              u"You're about to update & add & remove 4 Comic(s). This will result in changes to "
              u"your local collection. Are you sure?"_s);
    EXPECT_EQ(localHashes(), olderHashes());
    EXPECT_EQ(differences(), QStringList());
    EXPECT_EQ(storedUpdateCount(), cloud.updateCount());
    // No refresh was due: none of the added comics is linked to the online database.
    EXPECT_EQ(updateOptionsShownAfter, -1);
    // Saved: the database opened again is the service's.
    session.closeDocument();
    document::PackageError error;
    ASSERT_TRUE(session.openDocument(examplePath, &error)) << error.message.toStdString();
    EXPECT_EQ(localHashes(), olderHashes());
    EXPECT_EQ(storedUpdateCount(), cloud.updateCount());
}

// The settings file asks for the update options before updates: an added comic linked to the
// online database is refreshed from it after the window's OK, and an unlinked one is not.
TEST_F(OlderSyncJourneyTest, TheUpdateOptionsComeBeforeTheRefreshOfAnAddedLinkedComic)
{
    defaults.setValue(QLatin1String(sync::NimboraSyncController::kRevisionKey),
                      sync::NimboraSyncController::kApplicationRevision);
    defaults.setValue(u"kPreferencesShowAddUpdateWindow"_s, 1);
    fourRecords(u"5001"_s);
    signIn();
    answering.answers.insert(u"Download from TAV Cloud"_s, 1); // Yes
    syncWithTheCloud({[](sync::NimboraSyncWindow& w) {
                          if (!button(w, "syncDown")->isEnabled())
                              return false;
                          QTest::mouseClick(button(w, "syncDown"), Qt::LeftButton);
                          return true;
                      },
                      [](sync::NimboraSyncWindow& w) {
                          if (!w.changesPanel()->isVisible())
                              return false;
                          QTest::mouseClick(button(*w.changesPanel(), "startUploadOrDownload"),
                                            Qt::LeftButton);
                          return true;
                      },
                      [](sync::NimboraSyncWindow& w) { return resting(w); }});
    EXPECT_EQ(refreshesWhenOptionsShown, 0);
    EXPECT_EQ(requestsTo(u"/details.php"_s).size(), 1);
    model::CBComic* linked = comicWithId(u"5001"_s);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->valueForKey(u"Plot").toString(),
              u"Issue 1 of the city's quietest vigilante."_s);
    EXPECT_TRUE(answering.texts().contains(u"Changes processed successfully."_s))
        << answering.texts().join(u'|').toStdString();
}

// Not signed in yet: the older sync window's Login button opens the account window, and what is
// entered there signs the window in at once.
TEST_F(OlderSyncJourneyTest, TheLoginButtonSignsTheOlderSyncWindowIn)
{
    fourRecords();
    ASSERT_NE(parts.commands, nullptr);
    QString userShown;
    drive([this] { EXPECT_FALSE(parts.commands->firstReconciliation().run()); },
          {[](sync::NimboraSyncWindow& w) {
               QPushButton* login = button(w, "loginButton");
               if (!login || !login->isVisible())
                   return false;
               EXPECT_FALSE(button(w, "syncUp")->isEnabled());
               // The account window runs modally: clicked from outside this step.
               QTimer::singleShot(0, login, &QPushButton::click);
               return true;
           },
           [&userShown](sync::NimboraSyncWindow& w) {
               if (!button(w, "syncUp")->isEnabled())
                   return false;
               userShown = w.findChild<QLabel*>(u"userName"_s)->text();
               EXPECT_FALSE(button(w, "loginButton")->isVisible());
               return true;
           }});
    EXPECT_EQ(userShown, u"reader"_s);
    EXPECT_EQ(defaults.stringValue(u"NimboraUserName"_s), u"reader"_s);
}

// "Never ask again for these comics" ticked in the offer to link before a sync marks the comics;
// pushed by this database through the cloud sync or the older whole-collection sync, and pulled
// by another database through the same sync, they keep the mark there, and that database's next
// Sync with TAV Cloud... goes to the sync without asking about them.
class NeverAskJourneyTest : public OlderSyncJourneyTest, public ::testing::WithParamInterface<bool>
{
protected:
    bool olderSync() const { return GetParam(); }

    // The comics of the open database by cloud identity: their online ids.
    QMap<QString, QString> onlineIds() const
    {
        QMap<QString, QString> ids;
        for (const model::CBComic* comic : comics())
            ids.insert(comic->NimboraHash(), comic->TAVID());
        return ids;
    }
    // Sync with TAV Cloud... as before: the older sync window's steps, or Sync Changes.
    void syncOnce(std::vector<std::function<bool(sync::NimboraSyncWindow&)>> olderSteps)
    {
        olderSyncShown = syncPressed = false;
        pressSyncChanges = olderSteps.empty();
        syncWithTheCloud(std::move(olderSteps));
        pressSyncChanges = false;
    }
    static std::function<bool(sync::NimboraSyncWindow&)> press(const char* name)
    {
        return [name](sync::NimboraSyncWindow& w) {
            if (!button(w, name)->isEnabled())
                return false;
            QTest::mouseClick(button(w, name), Qt::LeftButton);
            return true;
        };
    }
    static bool startChanges(sync::NimboraSyncWindow& w)
    {
        if (!w.changesPanel()->isVisible())
            return false;
        QTest::mouseClick(button(*w.changesPanel(), "startUploadOrDownload"), Qt::LeftButton);
        return true;
    }
};

TEST_P(NeverAskJourneyTest, TheNeverAskMarkTravelsToTheDatabaseThatPullsTheComics)
{
    if (olderSync()) {
        // A cloud that holds a comic makes a never-synced database reconcile in the older sync.
        const QString record = u"<comic><hash>elsewhere</hash><mainsection><title>Elsewhere"
                               u"</title></mainsection></comic>"_s;
        cloud.addRecord(u"elsewhere"_s, record);
    }
    signIn();
    answering.answers.insert(u"Upload Covers"_s, 1); // No
    answering.answers.insert(u"Download from TAV Cloud"_s, 1); // Yes
    neverAskAgain = true;
    if (olderSync())
        syncOnce({press("syncUp"), startChanges, [](sync::NimboraSyncWindow& w) {
                      return resting(w);
                  }});
    else
        syncOnce({});
    neverAskAgain = false;
    ASSERT_EQ(linkOffers, 1);
    const QMap<QString, QString> pushed = onlineIds();
    ASSERT_EQ(pushed.size(), 3);
    for (const QString& id : pushed)
        ASSERT_EQ(id, u"-999"_s);
    for (const QString& hash : pushed.keys()) {
        const QString record = olderSync() ? older.record(hash) : cloud.records().value(hash).xml;
        EXPECT_TRUE(record.contains(u"<bpcomicid>-999</bpcomicid>"_s)) << record.toStdString();
    }

    // Another database pulls them: a new one from the cloud sync; through the older sync one
    // that holds a linked comic of its own and meets the cloud for the first time.
    session.closeDocument();
    document::PackageError error;
    const QString other = dir.filePath(u"Other.vdxp"_s);
    if (olderSync()) {
        QString problem;
        ASSERT_TRUE(exampledb::writeExampleDatabase(other, &problem)) << problem.toStdString();
        ASSERT_TRUE(session.openDocument(other, &error)) << error.message.toStdString();
        std::vector<model::CBComic*> all = comics();
        ASSERT_GT(all.size(), 3u);
        for (size_t i = 0; i < all.size(); ++i)
            if (i != 3)
                context().deleteObject(*all[i]);
        all[3]->setTAVID(u"5001"_s);
        ASSERT_TRUE(context().save());
        context().processPendingChanges();
    } else {
        ASSERT_TRUE(session.createDocument(other, &error)) << error.message.toStdString();
    }
    window()->show();
    signIn();
    // The other database is another computer's: its settings name no database synced before,
    // and hold the revision an earlier upload there wrote, as in the download above.
    defaults.remove(QLatin1String(sync::CBCloudSync::kLastSyncDBGUIDKey));
    defaults.setValue(QLatin1String(sync::NimboraSyncController::kRevisionKey),
                      sync::NimboraSyncController::kApplicationRevision);
    if (olderSync())
        syncOnce({press("syncDown"), startChanges, [](sync::NimboraSyncWindow& w) {
                      return resting(w);
                  }});
    else
        syncOnce({});
    EXPECT_EQ(linkOffers, 1) << "the pulling database was asked before its first sync";
    const QMap<QString, QString> pulled = onlineIds();
    for (const QString& hash : pushed.keys())
        EXPECT_EQ(pulled.value(hash), u"-999"_s) << hash.toStdString();

    // The next sync goes straight to its window, closed here.
    olderSyncShown = syncPressed = false;
    closeCloudWindow = true;
    syncWithTheCloud({});
    closeCloudWindow = false;
    EXPECT_EQ(linkOffers, 1) << "asked again about comics marked never to be asked about";
}

INSTANTIATE_TEST_SUITE_P(CloudAndOlderSync, NeverAskJourneyTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OlderSync") : std::string("CloudSync");
                         });

} // namespace
} // namespace cv::app
