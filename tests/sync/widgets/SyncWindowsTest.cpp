// The sync window and the account window through their real widgets, offscreen.

#include "document/DocumentHarness.h"
#include "foundation/InMemorySecretStore.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/cloud/FakeCloudServer.h"
#include "support/ui/RecordingUrlOpener.h"
#include "support/ui/ScriptedAlerts.h"
#include "sync/CBAccountManager.h"
#include "sync/CBCloudSync.h"
#include "sync/widgets/CBMyTavAccountWindowController.h"
#include "sync/widgets/CloudSyncWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace cv::sync
{
namespace
{

using namespace Qt::StringLiterals;

// An application delegate that is fully set up once constructed and takes its support folder from
// the caller, here a temporary one.
class Registry : public CBComicApplicationDelegate
{
public:
    explicit Registry(QString folder)
        : m_folder(std::move(folder))
    {
        // Called from this constructor and not from the base's: by now m_folder is set and a
        // virtual call to supportFolder() reaches the override. While a base constructor runs, it
        // would reach the base version.
        init();
        awakeFromNib();
    }

protected:
    QString supportFolder() const override { return m_folder; }

private:
    QString m_folder;
};

class SyncWindowsTest : public testing::Test
{
protected:
    SyncWindowsTest()
        : registry(support.path())
    {
        CBApplicationDelegate::setShared(&registry);
    }
    // The shared pointer is cleared before the members are destroyed, so it does not end up
    // pointing at a dead registry.
    ~SyncWindowsTest() override { CBApplicationDelegate::setShared(nullptr); }

    CBAccountManager::Settings settings()
    {
        // A reader and a writer over values. Both capture this, so an account built from them must
        // not outlive the fixture; the tests keep theirs as locals.
        return {[this](const QString& key) { return values.value(key); },
                [this](const QVariant& value, const QString& key) { values.insert(key, value); }};
    }

    QTemporaryDir support;
    Registry registry;
    QVariantMap values;
    InMemorySecretStore secrets;
    test::ScriptedAlerts alerts;
    test::RecordingUrlOpener opener;
};

TEST_F(SyncWindowsTest, TheSyncWindowShowsTheCountersAndRunsTheSync)
{
    test::DocumentHarness harness;
    auto document = harness.open(harness.makePackage({u"One"_s, u"Two"_s}));
    ASSERT_TRUE(document);
    test::FakeCloudServer server;
    ASSERT_TRUE(server.listen());
    CBAccountManager account(secrets, u"Comic Vardex Nimbora Sync"_s, settings());
    account.setTavuserName(u"reader"_s);
    account.setTavpassword(u"pw"_s);
    {
        // The inner block makes the window, the sync and the services go away before
        // document->close(), since the services refer to the document.
        CBCloudSync::Services services{*document, account, alerts};
        services.syncURL = [&server] { return QUrl(server.syncUrl()); };
        services.applicationVersion = u"1.0.0"_s;
        CBCloudSync sync(services);
        CloudSyncWindow window(sync);
        EXPECT_EQ(window.objectName(), u"CloudSync"_s);
        window.show();
        // This pass only compares and counts; the two comics are sent after the click on the
        // button.
        sync.synchronizeWithCloud();
        // A new database against an empty cloud: both comics wait to be sent.
        EXPECT_EQ(window.counterLabel(0)->text(), u"2"_s);
        EXPECT_EQ(window.counterLabel(2)->text(), u"0"_s);
        EXPECT_TRUE(window.syncButton()->isEnabled());
        EXPECT_EQ(window.syncButton()->text(), u"Sync Changes"_s);
        EXPECT_TRUE(window.messagesView()->toPlainText().contains(u"Click \"Sync Changes\""_s));

        // Queued before the click, because the alert appears in the course of the run and needs
        // its answer then.
        alerts.answerNext(0); // "Finished syncing changes"
        document->preferences().setApplicationPreference(false,
                                                         u"kPreferencesShowViewCollection"_s);
        QTest::mouseClick(window.syncButton(), Qt::LeftButton);
        // Checked before the event loop turns again. One button serves to start and to cancel, and
        // closing is barred while the run lasts.
        EXPECT_EQ(window.syncButton()->text(), u"Cancel"_s);
        EXPECT_FALSE(window.closeButton()->isEnabled());
        // The close button coming back is taken as the sign that the run is over.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.closeButton()->isEnabled(); }, 20000));
        EXPECT_EQ(window.counterLabel(0)->text(), u"0"_s);
        // With nothing left to send, the sync button is disabled.
        EXPECT_FALSE(window.syncButton()->isEnabled());
        EXPECT_EQ(server.records().size(), 2);
        EXPECT_TRUE(window.messagesView()->toPlainText().contains(
            u"2 changes have been synchronized with TAV Cloud"_s));
        QTest::mouseClick(window.closeButton(), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
    }
    document->close();
}

TEST_F(SyncWindowsTest, CountersBelowZeroShowAsZero)
{
    // A negative count is raised to zero, while 4 is shown as it is.
    EXPECT_EQ(CBCloudSync::counterText(-3), u"0"_s);
    EXPECT_EQ(CBCloudSync::counterText(4), u"4"_s);
}

TEST_F(SyncWindowsTest, TheAccountWindowStoresWhatIsEnteredOnOk)
{
    CBAccountManager account(secrets, u"Comic Vardex Nimbora Sync"_s, settings());
    CBMyTavAccountWindowController window(
        {account, alerts, opener, [] { return u"Connection OK"_s; },
         [] { return u"http://cloud.test/my"_s; }, [] { return u"http://help.test"_s; }});
    EXPECT_EQ(window.objectName(), u"MyTavAccount"_s);
    window.show();
    EXPECT_TRUE(window.userNameField()->text().isEmpty());
    window.userNameField()->setText(u"a b"_s);
    window.passwordField()->setText(u"pw"_s);
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_EQ(window.result(), CBWindowController::kCommitted);
    // OK splits the entry: the name goes to the settings, the password to the secret store under
    // the service name and that user name.
    EXPECT_EQ(values.value(u"NimboraUserName"_s).toString(), u"a b"_s);
    EXPECT_EQ(secrets.readSecret(u"Comic Vardex Nimbora Sync"_s, u"a b"_s),
              std::optional<QString>(u"pw"_s));
    EXPECT_TRUE(account.signedIn());

    // The account site carries the name percent-encoded.
    QTest::mouseClick(window.openMyTAVButton(), Qt::LeftButton);
    ASSERT_EQ(opener.opened().size(), 1);
    // FullyEncoded is needed to see the %20, since toString() by default shows an encoded space as
    // a plain one.
    EXPECT_EQ(opener.opened().first().toString(QUrl::FullyEncoded),
              u"http://cloud.test/my?identity=a%20b"_s);
}

// The keyring lost the password: the window still names the account, so that only the
// password has to be typed again; until then the account is not signed in.
// A name kept in the settings whose password left the keyring loads nothing: both fields start
// empty, and the account signs in again once both are typed.
TEST_F(SyncWindowsTest, TheAccountWindowStartsEmptyWhenThePasswordIsGone)
{
    // Seeds the name with no matching secret, before the account is built.
    values.insert(u"NimboraUserName"_s, u"reader"_s);
    CBAccountManager account(secrets, u"Comic Vardex Nimbora Sync"_s, settings());
    // A name without a stored password counts as no login.
    EXPECT_FALSE(account.retrieveLogin());
    CBMyTavAccountWindowController window(
        {account, alerts, opener, [] { return u"Connection OK"_s; }, {}, {}});
    window.show();
    EXPECT_TRUE(window.userNameField()->text().isEmpty());
    window.userNameField()->setText(u"reader"_s);
    EXPECT_TRUE(window.passwordField()->text().isEmpty());
    // Typing the name does not sign the account in; that takes the password and a click on OK.
    EXPECT_FALSE(account.signedIn());
    window.passwordField()->setText(u"again"_s);
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    EXPECT_EQ(secrets.readSecret(u"Comic Vardex Nimbora Sync"_s, u"reader"_s),
              std::optional<QString>(u"again"_s));
    EXPECT_TRUE(account.signedIn());
}

TEST_F(SyncWindowsTest, TheConnectionTestReportsItsTwoOutcomes)
{
    CBAccountManager account(secrets, u"Comic Vardex Nimbora Sync"_s, settings());
    QString result = u"Connection OK"_s;
    // The connection check returns a variable held by reference, so assigning to result further
    // down changes the outcome of the next click.
    CBMyTavAccountWindowController window({account, alerts, opener, [&result] { return result; },
                                           [] { return QString(); },
                                           [] { return u"http://help.test"_s; }});
    window.show();
    alerts.answerNext(0);
    QTest::mouseClick(window.testConnectionButton(), Qt::LeftButton);
    EXPECT_EQ(alerts.asked().last().message, u"Test Connection"_s);
    EXPECT_EQ(alerts.asked().last().informativeText, u"Connection OK"_s);

    result = u"Could not connect."_s;
    alerts.answerNext(1); // OK: nothing opens
    QTest::mouseClick(window.testConnectionButton(), Qt::LeftButton);
    // A failed check is told apart by its own alert title, and only answer 0 leads on to the help
    // page.
    EXPECT_EQ(alerts.asked().last().message, u"Internet Connection Error"_s);
    EXPECT_TRUE(opener.opened().isEmpty());
    alerts.answerNext(0); // the guide
    QTest::mouseClick(window.testConnectionButton(), Qt::LeftButton);
    ASSERT_EQ(opener.opened().size(), 1);
    // The address is the help base given to the window with the topic's path appended.
    EXPECT_EQ(opener.opened().first().toString(),
              u"http://help.test/comic/manual/mac/tarnel/en/topic/connection-problems"_s);
}

// A secret store that keeps nothing: reads find no entry, writes report failure and removals do
// nothing. It brings the window to the path where OK cannot store the password.
class RefusingStore final : public SecretStore
{
public:
    std::optional<QString> readSecret(const QString&, const QString&) const override
    {
        return std::nullopt;
    }
    bool writeSecret(const QString&, const QString&, const QString&) override { return false; }
    void removeSecret(const QString&, const QString&) override {}
};

TEST_F(SyncWindowsTest, AKeyringThatRefusesIsShownAndTheWindowStays)
{
    RefusingStore refusing;
    CBAccountManager account(refusing, u"Comic Vardex Nimbora Sync"_s, settings());
    CBMyTavAccountWindowController window({account, alerts, opener, [] { return QString(); },
                                           [] { return QString(); }, [] { return QString(); }});
    window.show();
    window.userNameField()->setText(u"reader"_s);
    window.passwordField()->setText(u"pw"_s);
    alerts.answerNext(0);
    QTest::mouseClick(window.okButton(), Qt::LeftButton);
    ASSERT_EQ(alerts.asked().size(), 1);
    // The failed write shows up as an alert that names the keyring.
    EXPECT_TRUE(alerts.asked().first().informativeText.contains(u"keyring"_s));
    // OK does not close the window when the password could not be stored, so the entry can be
    // tried again.
    EXPECT_TRUE(window.isVisible());
}

} // namespace
} // namespace cv::sync
