#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <mutex>

namespace cv
{
class SecretStore;
}

namespace cv::sync
{

// The one cloud account of the application: its user name, kept in the settings under
// "NimboraUserName", and its password, kept only in the secret store under the service
// "<long name> Nimbora Sync" and the user name. The sync reads both from its own thread, so
// reads and writes are locked against each other. Made once by the application and kept for its
// life.
class CBAccountManager
{
public:
    // How the settings are read and written: the application preferences through the open
    // database (user defaults first, then the database's).
    struct Settings {
        std::function<QVariant(const QString& key)> read;
        std::function<void(const QVariant& value, const QString& key)> write;
    };

    static constexpr char kUserNameKey[] = "NimboraUserName";

    CBAccountManager(SecretStore& secrets, QString serviceName, Settings settings);

    QString tavuserName() const;
    QString tavpassword() const;
    void setTavuserName(const QString& name);
    void setTavpassword(const QString& password);
    // True while both are stored and not empty.
    bool signedIn() const;
    QString serviceName() const { return m_serviceName; }

    // Loads the user name from the settings and its password from the secret store; true when a
    // secret was found. Without one nothing changes.
    bool retrieveLogin();
    // Stores the user name and, when there is a password, the secret; a renamed account's old
    // secret goes once the new one is kept. Answers the failure to show, empty on success.
    QString saveLogin();

    // The account site's page for the user: "<site>?identity=<name>" with the name
    // percent-encoded, the site alone without a name, nothing without a site.
    static QString accountPageAddress(const QString& site, const QString& userName);

private:
    SecretStore& m_secrets;
    const QString m_serviceName;
    Settings m_settings;
    mutable std::mutex m_mutex;
    QString m_userName;
    QString m_password;
};

} // namespace cv::sync
