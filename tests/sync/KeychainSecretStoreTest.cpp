// The secret store against the desktop's real keyring, on the session bus that the keyring
// service script starts (CV_KEYRING=1 in the test environment).

#include "platform/keychain/KeychainSecretStore.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <cstdlib>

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

} // namespace
} // namespace cv::platform
