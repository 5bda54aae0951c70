// The secret store against the desktop's real keyring, on the session bus that the keyring
// service script starts (CV_KEYRING=1 in the test environment).

#include "platform/keychain/KeychainSecretStore.h"

#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace cv::platform
{
namespace
{

using namespace Qt::StringLiterals;

bool keyringRunning()
{
    return qEnvironmentVariableIsSet("CV_KEYRING") &&
           qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

TEST(KeychainSecretStoreTest, StoresReadsRenamesAndDeletes)
{
    if (!keyringRunning()) {
        if (qEnvironmentVariableIntValue("CV_REQUIRE_SERVICES") == 1)
            FAIL() << "no keyring: scripts/services/keyring.sh did not start one";
        GTEST_SKIP() << "no keyring on a session bus";
    }
    KeychainSecretStore store;
    const QString service = u"Comic Vardex Nimbora Sync test %1"_s.arg(
        QUuid::createUuid().toString(QUuid::WithoutBraces));

    EXPECT_FALSE(store.readSecret(service, u"old"_s).has_value());
    EXPECT_TRUE(store.lastError().isEmpty()) << store.lastError().toStdString();

    ASSERT_TRUE(store.writeSecret(service, u"old"_s, u"pässword"_s))
        << store.lastError().toStdString();
    EXPECT_EQ(store.readSecret(service, u"old"_s), std::optional<QString>(u"pässword"_s));

    // A renamed account: the new secret first, then the old one goes.
    ASSERT_TRUE(store.writeSecret(service, u"new"_s, u"second"_s));
    store.removeSecret(service, u"old"_s);
    EXPECT_FALSE(store.readSecret(service, u"old"_s).has_value());
    EXPECT_EQ(store.readSecret(service, u"new"_s), std::optional<QString>(u"second"_s));

    store.removeSecret(service, u"new"_s);
    EXPECT_FALSE(store.readSecret(service, u"new"_s).has_value());
}

// The keyring library keeps its bus connection on the thread that first used it: a store made
// after another has gone must still be answered, not wait out its time-out on every call.
TEST(KeychainSecretStoreTest, AStoreMadeAfterAnotherHasGoneIsStillAnswered)
{
    if (!keyringRunning())
        GTEST_SKIP() << "no keyring on a session bus";
    const QString service = u"Comic Vardex Nimbora Sync test %1"_s.arg(
        QUuid::createUuid().toString(QUuid::WithoutBraces));
    {
        KeychainSecretStore first;
        ASSERT_TRUE(first.writeSecret(service, u"account"_s, u"one"_s))
            << first.lastError().toStdString();
    }
    KeychainSecretStore second(std::chrono::seconds(10));
    EXPECT_EQ(second.readSecret(service, u"account"_s), std::optional<QString>(u"one"_s))
        << second.lastError().toStdString();
    EXPECT_TRUE(second.writeSecret(service, u"account"_s, u"two"_s))
        << second.lastError().toStdString();
    EXPECT_EQ(second.readSecret(service, u"account"_s), std::optional<QString>(u"two"_s));
    second.removeSecret(service, u"account"_s);
}

// The cloud menu's title looks the account up on a worker while the account window stores it on
// the main thread: both reach the keyring at once, and every call still gets its answer.
TEST(KeychainSecretStoreTest, ReadsOnWorkersWhileTheMainThreadWrites)
{
    if (!keyringRunning())
        GTEST_SKIP() << "no keyring on a session bus";
    KeychainSecretStore store;
    const QString service = u"Comic Vardex Nimbora Sync test %1"_s.arg(
        QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::atomic<int> answers = 0;
    std::vector<std::unique_ptr<QThread>> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back(QThread::create([&store, &service, &answers] {
            for (int n = 0; n < 5; ++n) {
                const std::optional<QString> secret = store.readSecret(service, u"reader"_s);
                if (!secret || secret->startsWith(u"pw"_s))
                    ++answers;
            }
        }));
        readers.back()->start();
    }
    for (int n = 0; n < 5; ++n)
        EXPECT_TRUE(store.writeSecret(service, u"reader"_s, u"pw%1"_s.arg(n)))
            << store.lastError().toStdString();
    for (const std::unique_ptr<QThread>& reader : readers)
        EXPECT_TRUE(reader->wait(QDeadlineTimer(120'000)));
    EXPECT_EQ(answers.load(), 20);
    EXPECT_EQ(store.readSecret(service, u"reader"_s), std::optional<QString>(u"pw4"_s));
    store.removeSecret(service, u"reader"_s);
}

} // namespace
} // namespace cv::platform
