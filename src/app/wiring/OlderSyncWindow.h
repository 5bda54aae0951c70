#pragma once

#include "app/wiring/CloudSettings.h"
#include "sync/FirstReconciliation.h"
#include "sync/OlderSyncPorts.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class OnlineEnvironment;
class SecretStore;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class CBComicDocument;
class UserDefaults;
} // namespace cv::document

namespace cv::sync
{
class CBAccountManager;
}

namespace cv::app
{

// The setting that holds the older sync service's base address ("http://host[:port]"); the
// service's path follows it.
inline constexpr auto& kNimboraSyncHostKey = CloudSettingsKeys::kOlderSyncHost;

// The account of the older sync: the user name stored under "NimboraUserName" and its password
// from the secret store, read at each use so that the account window's changes count at once.
class StoredNimboraAccount final : public sync::NimboraAccount
{
public:
    StoredNimboraAccount(const document::UserDefaults& defaults, const SecretStore& secrets);
    // The account window's account (the desktop's keyring holds its password); once given, its
    // user name and password are the ones sent.
    void setAccountManager(const sync::CBAccountManager* account) { m_account = account; }
    QString tavuserName() const override;
    QString tavpassword() const override;

private:
    const document::UserDefaults& m_defaults;
    const SecretStore& m_secrets;
    const sync::CBAccountManager* m_account = nullptr;
};

// One first reconciliation of the cloud sync window over the document window's older sync
// window, which outlives it.
class OlderSyncRun final : public sync::FirstReconciliation
{
public:
    explicit OlderSyncRun(sync::FirstReconciliation& window)
        : m_window(window)
    {
    }
    bool run() override { return m_window.run(); }

private:
    sync::FirstReconciliation& m_window;
};

// The older sync window over the open database: the first reconciliation the cloud sync window
// runs. Each run makes the controller and the window anew, runs the window modally and answers
// whether it synced successfully.
class OlderSyncReconciliation final : public sync::FirstReconciliation
{
public:
    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        const CBApplicationDelegate& metadata;
        Alerts& alerts;
        UrlOpener& urlOpener;
        sync::NimboraAccount& account;
        // The online client's environment for the refresh of added comics; none: no refresh.
        std::function<OnlineEnvironment*()> online;
        // Opens the account window; may be empty.
        std::function<void()> showAccountWindow;
        // Shows the database as it is now, after the window changed it (the item list).
        std::function<void()> databaseChanged;
        QWidget* parent = nullptr;
        // Runs the online client's update options (update-only layout) modally; may be empty.
        std::function<void()> showUpdateOptions = {};
    };

    explicit OlderSyncReconciliation(Services services);
    ~OlderSyncReconciliation() override;

    bool run() override;
    // The refresh of a comic from the online database, as this sync refreshes the comics it adds;
    // none while the online client is not there.
    std::unique_ptr<sync::NimboraRefresher> onlineRefresher() const;
    // The window's Login button opens this (the account window, made after this).
    void setAccountWindow(std::function<void()> show)
    {
        m_services.showAccountWindow = std::move(show);
    }
    // The window of the run in progress; nullptr between runs.
    QWidget* window() const;

private:
    Services m_services;
    QPointer<QWidget> m_window;
};

} // namespace cv::app
