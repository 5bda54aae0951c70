// The phone link against a real XMPP server on 127.0.0.1 (scripts/services/prosody.sh starts it
// and names it in CV_PROSODY_*): logging in, the phone app's presence, its scans, a rejected ID,
// an unreachable server and the keep-alive.

#include "XmppPhone.h"

#include "foundation/QtScheduler.h"
#include "model/core/NotificationCenter.h"
#include "scanners/CBSettingsManager.h"
#include "scanners/CBXMPP.h"
#include "scanners/ScannerNames.h"
#include "support/http/ReservedPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cv::scanners
{
namespace
{

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Gives an empty string for a variable that is not set, so unset and empty are treated alike by
// the checks below.
QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// Gives each test its own settings file and client, with two observers that record what the client
// posts: status numbers in `posted`, scanned texts in `messages`. The tests start the client, let
// waitFor() run the event loop and compare the records.
class XmppPhoneLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (env("CV_PROSODY_HOST").isEmpty()) {
            // Where the services are required, a missing server is a failure; elsewhere the test
            // is skipped. Both macros return from SetUp(), so the client stays null.
            if (env("CV_REQUIRE_SERVICES") == QLatin1String("1"))
                FAIL() << "CV_PROSODY_HOST is not set: scripts/services/prosody.sh did not start";
            GTEST_SKIP() << "no XMPP server (scripts/services/prosody.sh)";
        }
        server.domain = env("CV_PROSODY_DOMAIN");
        server.host = env("CV_PROSODY_HOST");
        server.port = static_cast<quint16>(env("CV_PROSODY_PORT").toUInt());
        server.caFile = env("CV_PROSODY_CAFILE");
        settings = std::make_unique<CBSettingsManager>(folder.filePath(u"settings.plist"_s));
        client = std::make_unique<CBXMPP>(notifications, *settings, scheduler);
        client->setServer(server);
        statusObserver = notifications.addObserver(
            QString::fromLatin1(kSkarpScannerChangeStatus), [this](const model::Notification& n) {
                posted.append(n.userInfo.value(QString::fromLatin1(kObjectKey)).toInt());
            });
        messageObserver = notifications.addObserver(
            QString::fromLatin1(kSkarpScannerMessage), [this](const model::Notification& n) {
                messages.append(n.userInfo.value(QString::fromLatin1(kObjectKey)).toString());
            });
    }

    void TearDown() override
    {
        // Google Test calls TearDown() after a skipped or failed SetUp() as well, so the client
        // may be null here and in the wait below.
        if (client)
            client->disconnectXMPP();
        // Lets the event loop finish the disconnect before the fixture is destroyed. The result is
        // ignored: after two seconds the test ends anyway.
        waitFor([this] { return !client || !client->isConnected(); }, 2000ms);
    }

    // Runs the event loop (and the phone, when there is one) until `done` or the time is up.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10000ms,
                 test::XmppPhone* phone = nullptr)
    {
        QDeadlineTimer deadline(limit);
        // The condition is tested before the deadline, so one that already holds gives true even
        // when no time is left.
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            // The phone makes progress only while it is pumped. Leave it out of a wait and its
            // messages and its disconnect stay where they are.
            if (phone)
                phone->pump();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return true;
    }

    std::unique_ptr<test::XmppPhone> phoneOnline(const QString& user, const QString& password)
    {
        // The address is user@domain, while the connection goes to the host and port, so the
        // domain need not be a name that resolves.
        auto phone = std::make_unique<test::XmppPhone>(user + u"@"_s + server.domain, password,
                                                       server.host, server.port, server.caFile);
        // An ASSERT macro cannot be used in a function that returns a value. A failed login is
        // recorded and the phone is still returned, never null.
        EXPECT_TRUE(phone->connect());
        EXPECT_TRUE(waitFor([&] { return phone->isOnline(); }, 10000ms, phone.get()));
        return phone;
    }

    // The address that scans are sent to: with the ID "abc" and the domain "test" it is
    // "abc-buddy@test".
    QString buddyJid() const { return env("CV_PROSODY_SKARP_ID") + u"-buddy@"_s + server.domain; }

    QTemporaryDir folder;
    model::NotificationCenter notifications;
    QtScheduler scheduler;
    XmppServer server;
    std::unique_ptr<CBSettingsManager> settings;
    // Declared after the notification center, scheduler and settings it is built from, so it is
    // destroyed before them.
    std::unique_ptr<CBXMPP> client;
    QList<int> posted;
    QStringList messages;
    model::ObserverHandle statusObserver;
    model::ObserverHandle messageObserver;
};

TEST_F(XmppPhoneLinkTest, NoStoredIdMeansNoConnection)
{
    client->connectXMPP();
    EXPECT_FALSE(client->isConnecting());
    EXPECT_FALSE(client->isConnected());
    // Without an ID the attempt ends before any status is posted, not even a disconnected one.
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(XmppPhoneLinkTest, ThePhoneComingOnlineAndItsScansReachTheApplication)
{
    settings->setObjectForKey(env("CV_PROSODY_SKARP_ID"),
                              QLatin1String(CBSettingsManager::kPreferencesBuddyID));
    client->connectXMPP();
    ASSERT_TRUE(waitFor([this] { return client->currentStatus() == CBXMPP::kServerOnly; }));
    // The very first status must be this one, so a successful login posts no disconnect on its
    // way.
    EXPECT_EQ(posted.first(), CBXMPP::kServerOnly);

    auto phone = phoneOnline(env("CV_PROSODY_PHONE_USER"), env("CV_PROSODY_PHONE_PASSWORD"));
    ASSERT_TRUE(waitFor([this] { return client->currentStatus() == CBXMPP::kPhoneOnline; }, 10000ms,
                        phone.get()));

    // The line end is cut off before the text is posted, as the comparison below shows.
    phone->sendChat(buddyJid(), u"9780000000002\n"_s);
    phone->sendChat(buddyJid(), u"\n"_s); // one character: no barcode
    ASSERT_TRUE(waitFor([this] { return !messages.isEmpty(); }, 10000ms, phone.get()));
    // A condition that is never true makes this a plain wait of half a second, time enough for the
    // second message to show up if it were taken for a scan.
    waitFor([] { return false; }, 500ms, phone.get());
    EXPECT_EQ(messages, QStringList{u"9780000000002"_s});

    // A stranger's message is not a scan.
    auto stranger =
        phoneOnline(env("CV_PROSODY_STRANGER_USER"), env("CV_PROSODY_STRANGER_PASSWORD"));
    stranger->sendChat(buddyJid(), u"1111111111116\n"_s);
    // An absent message can only be shown by waiting. The stranger is pumped here so that the text
    // really goes out.
    waitFor([] { return false; }, 700ms, stranger.get());
    EXPECT_EQ(messages.size(), 1);

    // The phone must still be pumped in the wait that follows, or its stream would not be closed.
    phone->goOffline();
    EXPECT_TRUE(waitFor([this] { return client->currentStatus() == CBXMPP::kServerOnly; }, 10000ms,
                        phone.get()));
}

TEST_F(XmppPhoneLinkTest, AWrongSkarpIdPostsTwoThenFiveAndIsNotRetried)
{
    // With 200 ms between retries, the 800 ms wait below has room for about four. Exactly two
    // posted statuses therefore mean that none was made.
    client->setRetryDelay(200ms);
    settings->setObjectForKey(u"cvnobody"_s, QLatin1String(CBSettingsManager::kPreferencesBuddyID));
    client->connectXMPP();
    ASSERT_TRUE(waitFor([this] { return posted.size() >= 2; }));
    waitFor([] { return false; }, 800ms);
    EXPECT_EQ(posted, (QList<int>{CBXMPP::kDisconnected, CBXMPP::kWrongSkarpId}));
    // The status kept by the client differs from the last one posted: it falls back to not
    // connected after the wrong ID.
    EXPECT_EQ(client->currentStatus(), CBXMPP::kNotConnected);
}

TEST_F(XmppPhoneLinkTest, AClosedPortPostsTwoAndRetriesAfterTheDelay)
{
    const test::ReservedPort closed;
    ASSERT_NE(closed.port(), 0);
    server.port = closed.port();
    client->setServer(server);
    client->setRetryDelay(300ms);
    settings->setObjectForKey(env("CV_PROSODY_SKARP_ID"),
                              QLatin1String(CBSettingsManager::kPreferencesBuddyID));
    client->connectXMPP();
    ASSERT_TRUE(waitFor([this] { return posted.size() >= 2; }));
    // Only the first two are compared, because further retries may have posted more by the time
    // the wait ends.
    EXPECT_EQ(posted.mid(0, 2), (QList<int>{CBXMPP::kDisconnected, CBXMPP::kDisconnected}));
    EXPECT_EQ(client->currentStatus(), CBXMPP::kNotConnected);

    // Once the server is there again, the next retry logs in.
    server.port = static_cast<quint16>(env("CV_PROSODY_PORT").toUInt());
    // No connectXMPP() follows, so the login below can only come from a retry the client makes by
    // itself.
    client->setServer(server);
    EXPECT_TRUE(waitFor([this] { return client->currentStatus() == CBXMPP::kServerOnly; }));
}

TEST_F(XmppPhoneLinkTest, AWhitespaceKeepAliveGoesOutAtThePingInterval)
{
    client->setPingInterval(300ms);
    settings->setObjectForKey(env("CV_PROSODY_SKARP_ID"),
                              QLatin1String(CBSettingsManager::kPreferencesBuddyID));
    client->connectXMPP();
    ASSERT_TRUE(waitFor([this] { return client->isConnected(); }));
    // Two keep-alives show that the timer repeats. At 300 ms apart they need about 600 ms, well
    // within the limit of 3000 ms.
    ASSERT_TRUE(waitFor([this] { return client->keepAlivesSent() >= 2; }, 3000ms));
    EXPECT_TRUE(client->isConnected());
    client->disconnectXMPP();
    // A disconnect that was asked for ends in this status, whereas the failed logins above end in
    // kNotConnected.
    EXPECT_TRUE(waitFor([this] { return client->currentStatus() == CBXMPP::kDisconnected; }));
}

} // namespace
} // namespace cv::scanners
