#pragma once

#include "sync/widgets/CBMyTavAccountWindowController.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace cv
{
class Alerts;
class InMemorySecretStore;
class SecretStore;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class CBComicDocument;
class CloudSyncCommand;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class NotificationCenter;
}

namespace cv::mainwindow
{
class CBLayoutWindowController;
class StatusLineController;
} // namespace cv::mainwindow

namespace cv::sync
{
class CBAccountManager;
class FirstReconciliation;
class NimboraRefresher;
} // namespace cv::sync

namespace cv::app
{

class ComicDocumentPort;
class WindowCommands;

// The cloud commands of a document window: Online > Sync with TAV Cloud... (and the toolbar's
// Sync and Sync Status items) run the sync window over the open database; Online > My TAV
// Account... opens the account window as a sheet; Online > Test Connection reports whether the
// maker's site answers. The status line's sync counter asks the cloud through a window-less sync
// once the database is open and after each sync. The account is loaded from the secret store when
// the window is made.
class WindowCloudCommands final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        mainwindow::CBLayoutWindowController& window;
        WindowCommands& commands;
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        model::NotificationCenter& notifications;
        Alerts& alerts;
        UrlOpener& urlOpener;
        // The desktop's keyring; none: the account is kept in memory for this window.
        SecretStore* secrets = nullptr;
        // The older whole-collection sync that a first reconciliation runs; none: it cannot.
        std::function<std::unique_ptr<sync::FirstReconciliation>()> firstReconciliation = {};
        // The refresh from the online database of the linked comics a sync adds; none: they keep
        // what the cloud sent.
        std::function<std::unique_ptr<sync::NimboraRefresher>()> onlineRefresher = {};
    };

    explicit WindowCloudCommands(Services services);
    ~WindowCloudCommands() override;

    sync::CBAccountManager& account() const { return *m_account; }
    // The account window run modally over `parent` (a window that is itself modal); returns
    // when it closed, with the account as the user left it.
    void runAccountWindow(QWidget* parent);

    static constexpr char kShowMyTAVAccount[] = "showMyTAVAccount";
    static constexpr char kTestConnection[] = "testConnection";
    static constexpr char kCloudSyncStatus[] = "cloudSyncStatus";

private:
    class SyncWindows;
    class StatusCounter;

    void addMenuItems();
    void syncWithNimbora();
    void runSyncWindow();
    void showMyTAVAccount();
    // A user name is kept (signed in now, or the secret store locked for the moment).
    bool hasCloudAccount() const;
    void accountChanged();
    sync::CBMyTavAccountWindowController::Services accountWindowServices();
    void testConnection();
    QString testConnectionResult() const;

    Services m_services;
    std::unique_ptr<InMemorySecretStore> m_memorySecrets;
    std::unique_ptr<sync::CBAccountManager> m_account;
    std::unique_ptr<ComicDocumentPort> m_port;
    std::unique_ptr<SyncWindows> m_syncWindows;
    std::unique_ptr<document::CloudSyncCommand> m_syncCommand;
    QList<QPointer<QAction>> m_items;
    // The status line outlives these commands: its counter, which uses the account, goes first.
    QPointer<mainwindow::StatusLineController> m_statusLine;
};

} // namespace cv::app
