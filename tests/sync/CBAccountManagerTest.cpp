// The account's stored forms: the name in the settings, the password in the secret store.

#include "sync/CBAccountManager.h"
#include "foundation/InMemorySecretStore.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace cv::sync
{
namespace
{

using namespace Qt::StringLiterals;

// The secret is filed under this service and the user name, so the checks below must use the same
// service as the manager.
const QString kService = u"Comic Vardex Nimbora Sync"_s;

// Plays a keyring that accepts nothing: a write reports false and a read finds no secret, which
// takes saveLogin down its failure path.
class RefusingSecretStore final : public SecretStore
{
public:
    std::optional<QString> readSecret(const QString&, const QString&) const override
    {
        return std::nullopt;
    }
    bool writeSecret(const QString&, const QString&, const QString&) override { return false; }
    void removeSecret(const QString&, const QString&) override {}
};

class CBAccountManagerTest : public testing::Test
{
protected:
    // Builds the reader and the writer that a manager uses for its settings. Both lambdas capture
    // the fixture, so two managers made in one test share the map in `values`.
    CBAccountManager::Settings settings()
    {
        return {[this](const QString& key) { return values.value(key); },
                [this](const QVariant& value, const QString& key) {
                    // An invalid QVariant means that the key is to be forgotten. Inserting it
                    // instead would leave an entry without a value in the map.
                    if (value.isValid())
                        values.insert(key, value);
                    else
                        values.remove(key);
                }};
    }

    QVariantMap values;
    InMemorySecretStore secrets;
};

TEST_F(CBAccountManagerTest, StoresAndLoadsTheAccount)
{
    CBAccountManager saving(secrets, kService, settings());
    saving.setTavuserName(u"reader"_s);
    saving.setTavpassword(u"pw"_s);
    // saveLogin returns an error text, so an empty string is success.
    EXPECT_TRUE(saving.saveLogin().isEmpty());
    EXPECT_EQ(values.value(u"NimboraUserName"_s).toString(), u"reader"_s);
    EXPECT_EQ(secrets.readSecret(kService, u"reader"_s), std::optional<QString>(u"pw"_s));

    CBAccountManager loading(secrets, kService, settings());
    // The second manager starts signed out, so the name and password it reports after
    // retrieveLogin can only come from the two stores.
    EXPECT_FALSE(loading.signedIn());
    EXPECT_TRUE(loading.retrieveLogin());
    EXPECT_EQ(loading.tavuserName(), u"reader"_s);
    EXPECT_EQ(loading.tavpassword(), u"pw"_s);
    EXPECT_TRUE(loading.signedIn());
}

TEST_F(CBAccountManagerTest, ANameWhoseSecretIsGoneIsNotSignedIn)
{
    // Only the settings half of the account exists. retrieveLogin needs both halves, and on a miss
    // it leaves the manager's name empty.
    values.insert(u"NimboraUserName"_s, u"reader"_s);
    CBAccountManager manager(secrets, kService, settings());
    EXPECT_FALSE(manager.retrieveLogin());
    EXPECT_TRUE(manager.tavuserName().isEmpty());
    EXPECT_FALSE(manager.signedIn());
    // A secret kept under another name is not found either.
    secrets.writeSecret(kService, u"someone"_s, u"pw"_s);
    EXPECT_FALSE(manager.retrieveLogin());
}

TEST_F(CBAccountManagerTest, AnEmptyPasswordStoresTheNameOnly)
{
    CBAccountManager manager(secrets, kService, settings());
    manager.setTavuserName(u"reader"_s);
    EXPECT_TRUE(manager.saveLogin().isEmpty());
    EXPECT_EQ(values.value(u"NimboraUserName"_s).toString(), u"reader"_s);
    // An empty password writes no secret at all, not an empty one, and a name alone does not count
    // as signed in.
    EXPECT_FALSE(secrets.readSecret(kService, u"reader"_s).has_value());
    EXPECT_FALSE(manager.signedIn());
}

TEST_F(CBAccountManagerTest, ARenamedAccountStoresTheNewSecretThenDropsTheOld)
{
    CBAccountManager manager(secrets, kService, settings());
    manager.setTavuserName(u"old"_s);
    manager.setTavpassword(u"one"_s);
    manager.saveLogin();
    manager.setTavuserName(u"new"_s);
    manager.setTavpassword(u"two"_s);
    EXPECT_TRUE(manager.saveLogin().isEmpty());
    // Secrets are keyed by user name, so without the removal the password "one" would stay behind
    // under "old".
    EXPECT_FALSE(secrets.readSecret(kService, u"old"_s).has_value());
    EXPECT_EQ(secrets.readSecret(kService, u"new"_s), std::optional<QString>(u"two"_s));
    EXPECT_EQ(values.value(u"NimboraUserName"_s).toString(), u"new"_s);
}

TEST_F(CBAccountManagerTest, ASecretStoreThatRefusesIsReported)
{
    RefusingSecretStore refusing;
    CBAccountManager manager(refusing, kService, settings());
    manager.setTavuserName(u"reader"_s);
    manager.setTavpassword(u"pw"_s);
    EXPECT_FALSE(manager.saveLogin().isEmpty());
}

TEST_F(CBAccountManagerTest, TheAccountPageEncodesTheName)
{
    EXPECT_EQ(CBAccountManager::accountPageAddress(u"http://site/my"_s, u"a b"_s),
              u"http://site/my?identity=a%20b"_s);
    // Without a name the query is left out, and without a base address the result is empty
    // whatever the name.
    EXPECT_EQ(CBAccountManager::accountPageAddress(u"http://site/my"_s, QString()),
              u"http://site/my"_s);
    EXPECT_TRUE(CBAccountManager::accountPageAddress(QString(), u"a"_s).isEmpty());
}

} // namespace
} // namespace cv::sync
