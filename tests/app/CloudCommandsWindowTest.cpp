// The cloud commands of the document window, chosen through the real menus and toolbar over the
// example database and a new one, against the loopback fake cloud whose address is kept in the
// user's settings where the preferences window keeps it.

#include "DocumentWindowFixture.h"
#include "app/CloudSettings.h"
#include "app/WindowCommands.h"
#include "document/CBComicDocument.h"
#include "document/DocumentMaintenance.h"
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
#include <QLineEdit>
#include <QMenu>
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
    // once (when `sync`), and closes the window when the run is over.
    void runSyncWindow(QAction* item, bool sync)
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
                pressed = true;
                QTest::mouseClick(window->syncButton(), Qt::LeftButton);
                return;
            }
            const bool idle = window->syncButton()->text() == u"Sync Changes"_s &&
                              window->closeButton()->isEnabled();
            if ((pressed || !sync) && idle)
                QTest::mouseClick(window->closeButton(), Qt::LeftButton);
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
    // A database never synced counts one change in the cloud until it has been synced.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status.syncStatusChangesWaiting(); }, 5000));
    QAction* item = parts.commands->registry().find(u"cloudSyncStatus"_s);
    ASSERT_NE(item, nullptr);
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

INSTANTIATE_TEST_SUITE_P(Databases, CloudCommandsWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Example" : "New"; });

} // namespace
} // namespace cv::app
