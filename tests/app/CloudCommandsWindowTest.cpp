// The cloud commands of the document window, chosen through the real menus and toolbar over the
// example database and a new one, against the loopback fake cloud whose address is kept in the
// user's settings where the preferences window keeps it.

#include "DocumentWindowFixture.h"
#include "app/commands/WindowCommands.h"
#include "app/wiring/CloudSettings.h"
#include "document/CBComicDocument.h"
#include "document/DocumentMaintenance.h"
#include "document/UserDefaults.h"
#include "document/widgets/CBPreferences2Controller.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "online/OnlineSettings.h"
#include "support/cloud/FakeCloudServer.h"
#include "support/online/FakeOnlineServer.h"
#include "sync/widgets/CBMyTavAccountWindowController.h"
#include "sync/widgets/CloudSyncWindow.h"
#include "sync/widgets/NimboraSyncWindow.h"
#include "ui/CBCheckboxMessageController.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace cv::app
{
namespace
{

using namespace Qt::StringLiterals;

class CloudCommandsWindowTest : public DocumentWindowFixture,
                                public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        server.setAccount(u"reader"_s, u"secret"_s, u"1001"_s);
        defaults.setValue(QLatin1String(CloudSettingsKeys::kCloudSyncURL), server.syncUrl());
        if (GetParam()) {
            writeExample();
            openPackage(1);
        } else {
            document::PackageError error;
            ASSERT_TRUE(session.createDocument(packagePath, &error)) << error.message.toStdString();
            window()->show();
            QTest::qWait(50);
        }
    }

    bool example() const { return GetParam(); }

    QAction* onlineItem(const QString& title) const
    {
        QMenu* online = parts.commands->menuBar().menus().value(1);
        if (!online)
            return nullptr;
        for (QAction* item : online->actions())
            if (QString(item->text()).remove(u'&') == title)
                return item;
        return nullptr;
    }

    int comicCount() const { return int(session.context()->fetch({u"Comic"_s}).objects.size()); }
    int dirtyCount() const
    {
        return document::DocumentMaintenance(*session.context()).dirtyCollectiblesCount();
    }

    // Signs in through Online > My TAV Account...
    void signIn()
    {
        QAction* item = onlineItem(u"My TAV Account..."_s);
        ASSERT_NE(item, nullptr);
        item->trigger();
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

    // Runs `item`; inside the sync window it declines the offer to link, presses Sync Changes
    // once (when `sync`), and closes the window when the run is over. `look` sees the window
    // once before the press and once after the run, before it closes.
    void runSyncWindow(QAction* item, bool sync,
                       const std::function<void(sync::CloudSyncWindow&, bool afterRun)>& look = {})
    {
        bool sawWindow = false;
        bool pressed = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The offer to link before the window, and the offer to view the collection after a
            // run: both declined.
            if (auto* link = qobject_cast<CBCheckboxMessageController*>(modal)) {
                static_cast<QDialog*>(link)->reject();
                return;
            }
            // The first reconciliation's older sync window: closed without syncing.
            if (auto* older = qobject_cast<sync::NimboraSyncWindow*>(modal)) {
                olderSyncShown = true;
                static_cast<QDialog*>(older)->reject();
                return;
            }
            auto* window = qobject_cast<sync::CloudSyncWindow*>(modal);
            if (!window)
                return;
            sawWindow = true;
            if (sync && !pressed && window->syncButton()->isEnabled() &&
                window->syncButton()->text() == u"Sync Changes"_s) {
                if (look)
                    look(*window, false);
                pressed = true;
                QTest::mouseClick(window->syncButton(), Qt::LeftButton);
                return;
            }
            const bool idle = window->syncButton()->text() == u"Sync Changes"_s &&
                              window->closeButton()->isEnabled();
            if ((pressed || !sync) && idle) {
                if (look)
                    look(*window, true);
                QTest::mouseClick(window->closeButton(), Qt::LeftButton);
            }
        });
        driver.start(50);
        item->trigger();
        driver.stop();
        EXPECT_TRUE(sawWindow);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }

    test::FakeCloudServer server;
    // The older sync window came up during the last sync window.
    bool olderSyncShown = false;
};

TEST_P(CloudCommandsWindowTest, SyncSendsTheCollectionAndTakesTheCloudsItems)
{
    server.addRecord(u"CLOUD-1"_s, u"<comic><hash>CLOUD-1</hash><mainsection><title>From the "
                                   u"cloud</title></mainsection></comic>"_s);
    signIn();
    const int before = comicCount();
    QAction* sync = onlineItem(u"Sync with TAV Cloud..."_s);
    ASSERT_NE(sync, nullptr);
    if (example()) {
        // A first sync of a database with items against a cloud that holds some: the older
        // whole-collection sync must reconcile them first; closed without syncing, nothing is.
        runSyncWindow(sync, false);
        EXPECT_TRUE(olderSyncShown);
        EXPECT_EQ(server.actions(), QStringList{u"getsyncstate"_s});
        EXPECT_EQ(comicCount(), before);
        return;
    }
    // The run ends with the offer to view the collection in the cloud, declined here.
    runSyncWindow(sync, true);
    EXPECT_EQ(comicCount(), before + 1);
    EXPECT_EQ(dirtyCount(), 0);
    const QStringList actions = server.actions();
    EXPECT_TRUE(actions.contains(u"getsyncchunk"_s)) << actions.join(u' ').toStdString();
    EXPECT_EQ(server.requests().first().userName, u"reader"_s);
}

// A comic the cloud adds that is linked to the online database is refreshed from it: its details
// are asked for by its online id, and what the cloud did not send is filled in. The online
// database's address is read from the user's settings, where the preferences window keeps it.
TEST_P(CloudCommandsWindowTest, ALinkedComicFromTheCloudIsRefreshedFromTheOnlineDatabase)
{
    if (example())
        GTEST_SKIP() << "the example database meets the older sync first";
    test::FakeOnlineServer online{QStringLiteral(CV_FAKE_ONLINE_FIXTURES)};
    ASSERT_TRUE(online.listen());
    defaults.setValue(QLatin1String(OnlineSettingsKeys::kQueryHost), online.baseUrl());
    server.addRecord(u"LINKED"_s, u"<comic><hash>LINKED</hash><bpcomicid>5001</bpcomicid>"
                                  u"<mainsection><title>From the cloud</title></mainsection>"
                                  u"</comic>"_s);
    server.addRecord(u"PLAIN"_s, u"<comic><hash>PLAIN</hash><mainsection><title>Not linked"
                                 u"</title></mainsection></comic>"_s);
    signIn();
    runSyncWindow(onlineItem(u"Sync with TAV Cloud..."_s), true);

    QList<QStringList> detailed;
    for (const test::FakeOnlineRequest& request : online.requests())
        if (request.path == u"/details.php"_s)
            detailed << request.items;
    ASSERT_EQ(detailed.size(), 1);
    EXPECT_TRUE(detailed.first().contains(u"5001"_s)) << detailed.first().join(u' ').toStdString();
    model::CBComic* linked = nullptr;
    for (model::Object* object : session.context()->fetch({u"Comic"_s}).objects)
        if (auto* comic = dynamic_cast<model::CBComic*>(object); comic && comic->isLinked())
            linked = comic;
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->valueForKeyPath(u"Plot").toString(),
              u"Issue 1 of the city's quietest vigilante."_s);
    EXPECT_EQ(comicCount(), 2);
    EXPECT_EQ(dirtyCount(), 0);
}

TEST_P(CloudCommandsWindowTest, AnEmptyCloudTakesEveryComicOfTheDatabase)
{
    signIn();
    const int comics = comicCount();
    runSyncWindow(onlineItem(u"Sync with TAV Cloud..."_s), comics > 0);
    if (comics == 0) {
        EXPECT_EQ(server.actions(), QStringList{u"getsyncstate"_s});
        return;
    }
    EXPECT_EQ(server.records().size(), comics);
    EXPECT_EQ(dirtyCount(), 0);
}

TEST_P(CloudCommandsWindowTest, WithoutAnAddressTheSyncWindowSaysTheStateFailed)
{
    defaults.setValue(QLatin1String(CloudSettingsKeys::kCloudSyncURL), QVariant());
    alerts.answerNext(0);
    runSyncWindow(onlineItem(u"Sync with TAV Cloud..."_s), false);
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().message, u"Sync State Failed"_s);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_P(CloudCommandsWindowTest, TheToolbarsSyncStatusShowsWaitingChangesAndOpensTheWindow)
{
    mainwindow::StatusLineController& status = lists().statusLine();
    QAction* item = parts.commands->registry().find(u"cloudSyncStatus"_s);
    ASSERT_NE(item, nullptr);
    // Without an account nothing waits for a sync, however many comics there are.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return item->toolTip() ==
                   QLatin1String(mainwindow::StatusLineController::kNoAccountToolTip);
        },
        5000))
        << item->toolTip().toStdString();
    EXPECT_FALSE(status.syncStatusChangesWaiting());
    signIn();
    // A database never synced counts one change in the cloud until it has been synced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.syncStatusChangesWaiting(); }, 5000));
    EXPECT_EQ(item->toolTip(), u"Changes are waiting to sync with TAV Cloud"_s);
    alerts.answerNext(0);
    runSyncWindow(item, false);
}

// Signed in, the Online menu's cloud page item names the user's own collection.
TEST_P(CloudCommandsWindowTest, SigningInTurnsTheCloudItemIntoViewMyCollection)
{
    EXPECT_NE(onlineItem(u"What is TAV Cloud?"_s), nullptr);
    signIn();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return onlineItem(u"View My Collection"_s) != nullptr; }, 5000));
}

TEST_P(CloudCommandsWindowTest, TestConnectionSaysWhatItFound)
{
    QAction* item = onlineItem(u"Test Connection"_s);
    ASSERT_NE(item, nullptr);
    alerts.answerNext(0);
    item->trigger();
    ASSERT_FALSE(alerts.asked().isEmpty());
    EXPECT_EQ(alerts.asked().last().message, u"Test Connection"_s);
    EXPECT_FALSE(alerts.asked().last().informativeText.isEmpty());
}

TEST_P(CloudCommandsWindowTest, TheAccountWindowShowsTheStoredAccountAndCancelKeepsIt)
{
    signIn();
    QAction* item = onlineItem(u"My TAV Account..."_s);
    item->trigger();
    sync::CBMyTavAccountWindowController* account = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        account = window()->findChild<sync::CBMyTavAccountWindowController*>();
        return account && account->isVisible();
    }));
    EXPECT_EQ(account->userNameField()->text(), u"reader"_s);
    EXPECT_EQ(account->passwordField()->text(), u"secret"_s);
    account->userNameField()->setText(u"someone else"_s);
    QTest::mouseClick(account->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(defaults.stringValue(u"NimboraUserName"_s), u"reader"_s);
}

// A comic removed with the Remove command while the database is open is deleted in the cloud by
// the next sync, and stays deleted after the one that follows.
TEST_P(CloudCommandsWindowTest, AComicRemovedWhileTheDatabaseIsOpenIsDeletedInTheCloud)
{
    if (example())
        GTEST_SKIP() << "the example database meets the older sync first";
    server.addRecord(u"KEEP"_s, u"<comic><hash>KEEP</hash><mainsection><title>Kept</title>"
                                u"</mainsection></comic>"_s);
    server.addRecord(u"GONE"_s, u"<comic><hash>GONE</hash><mainsection><title>Removed</title>"
                                u"</mainsection></comic>"_s);
    signIn();
    QAction* sync = onlineItem(u"Sync with TAV Cloud..."_s);
    runSyncWindow(sync, true);
    ASSERT_EQ(comicCount(), 2);

    lists().folders().selectFolder(lists().folders().root());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listModel().rowCount() == 2; }));
    int row = -1;
    for (int r = 0; r < listModel().rowCount(); ++r) {
        const auto* comic = dynamic_cast<const model::CBCollectible*>(listModel().objectAt(r));
        if (comic && comic->NimboraHash() == u"GONE"_s)
            row = r;
    }
    ASSERT_GE(row, 0);
    lists().selection().selectItemByIdx(row);
    QAction* remove = parts.commands->registry().find(u"removeItem"_s);
    ASSERT_NE(remove, nullptr);
    alerts.answerNext(1); // "Confirm delete": Delete
    remove->trigger();
    ASSERT_EQ(comicCount(), 1);

    QString localDeletes;
    runSyncWindow(sync, true, [&](sync::CloudSyncWindow& window, bool afterRun) {
        if (!afterRun)
            localDeletes = window.findChild<QLabel*>(u"localDeletes"_s)->text();
    });
    EXPECT_EQ(localDeletes, u"1"_s);
    EXPECT_TRUE(server.records().value(u"GONE"_s).deleted);
    EXPECT_FALSE(server.records().value(u"KEEP"_s).deleted);
    EXPECT_TRUE(session.document()->deletedCollectibles().isEmpty());

    // Nothing brings it back: the next sync has nothing to send and the cloud keeps it deleted.
    server.clearRequests();
    runSyncWindow(sync, false);
    EXPECT_EQ(comicCount(), 1);
    EXPECT_TRUE(server.records().value(u"GONE"_s).deleted);
}

// The closing message counts every change of the run, those taken from the cloud included.
TEST_P(CloudCommandsWindowTest, TheSyncWindowCountsTheChangesItTookFromTheCloud)
{
    if (example())
        GTEST_SKIP() << "the example database meets the older sync first";
    for (int i = 1; i <= 4; ++i)
        server.addRecord(u"C%1"_s.arg(i), u"<comic><hash>C%1</hash><mainsection><title>Cloud %1"
                                          u"</title></mainsection></comic>"_s.arg(i));
    signIn();
    QString messages;
    runSyncWindow(onlineItem(u"Sync with TAV Cloud..."_s), true,
                  [&](sync::CloudSyncWindow& window, bool afterRun) {
                      if (afterRun)
                          messages =
                              window.findChild<QPlainTextEdit*>(u"messagesView"_s)->toPlainText();
                  });
    EXPECT_EQ(comicCount(), 4);
    EXPECT_TRUE(messages.contains(u"4 changes have been synchronized with TAV Cloud"_s))
        << messages.toStdString();
}

// The address is taken as the user types it: with the service's path, without it, or with a
// slash at its end.
TEST_P(CloudCommandsWindowTest, TheSyncAddressIsTakenWithOrWithoutTheServicePath)
{
    signIn();
    const QString base = server.syncUrl().chopped(int(qstrlen("/sync/comics")));
    for (const QString& typed : {server.syncUrl(), base, base + u"/"_s}) {
        SCOPED_TRACE(typed.toStdString());
        defaults.setValue(QLatin1String(CloudSettingsKeys::kCloudSyncURL), typed);
        server.clearRequests();
        const qsizetype asked = alerts.asked().size();
        alerts.answerNext(0); // "Sync State Failed", should the service not be reached
        runSyncWindow(onlineItem(u"Sync with TAV Cloud..."_s), false);
        EXPECT_EQ(server.actions().value(0), u"getsyncstate"_s);
        EXPECT_EQ(alerts.asked().size(), asked);
    }
}

// The addresses of the older sync service and of the collection pages are typed into the
// preferences; the account window and View My Collection then open the user's pages there.
TEST_P(CloudCommandsWindowTest, ThePreferencesHoldTheOlderSyncAndCollectionAddresses)
{
    const QString site = u"https://collection.example.invalid"_s;
    const QString older = u"http://127.0.0.1:9/sync/comics"_s;
    bool typed = false;
    QTimer::singleShot(0, [&] {
        auto* prefs =
            qobject_cast<document::CBPreferences2Controller*>(QApplication::activeModalWidget());
        if (!prefs)
            return;
        prefs->selectPage(30);
        auto* collection = prefs->findChild<QLineEdit*>(u"kPreferencesCloudCollectionSite"_s);
        auto* olderHost = prefs->findChild<QLineEdit*>(u"kPreferencesNimboraSyncHost"_s);
        if (collection && olderHost) {
            QTest::keyClicks(collection, site);
            QTest::keyClicks(olderHost, older);
            typed = true;
        }
        prefs->reject();
    });
    parts.commands->registry().dispatch(u"showPreferences"_s, nullptr);
    ASSERT_TRUE(typed);
    EXPECT_EQ(defaults.stringValue(u"kPreferencesCloudCollectionSite"_s), site);
    EXPECT_EQ(defaults.stringValue(u"kPreferencesNimboraSyncHost"_s), older);

    signIn();
    QAction* view = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (view = onlineItem(u"View My Collection"_s)); }));
    view->trigger();
    ASSERT_FALSE(urlOpener.opened().isEmpty());
    EXPECT_TRUE(urlOpener.opened().last().toString().startsWith(site + u"/reader"_s))
        << urlOpener.opened().last().toString().toStdString();

    onlineItem(u"My TAV Account..."_s)->trigger();
    sync::CBMyTavAccountWindowController* account = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        account = window()->findChild<sync::CBMyTavAccountWindowController*>();
        return account && account->isVisible();
    }));
    const qsizetype before = urlOpener.opened().size();
    QTest::mouseClick(account->openMyTAVButton(), Qt::LeftButton);
    EXPECT_EQ(urlOpener.opened().size(), before + 1);
    if (urlOpener.opened().size() > before) {
        EXPECT_TRUE(urlOpener.opened().last().toString().startsWith(site));
    }
    QTest::mouseClick(account->cancelButton(), Qt::LeftButton);
}

INSTANTIATE_TEST_SUITE_P(Databases, CloudCommandsWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Example" : "New"; });

} // namespace
} // namespace cv::app
