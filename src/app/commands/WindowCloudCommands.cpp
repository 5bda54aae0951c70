/*
 * Connects a document window's cloud menu and toolbar actions, and its status line, to the sync
 * and account classes. The constructor builds the account first, then the sync command over the
 * open database, then registers the action handlers and gives the status line a factory for its
 * counter. A sync goes from the handler to the sync command, which comes back through the nested
 * windows class to run the modal sync window. Both that window and the counter use the one account
 * held here, so the destructor swaps the counter for an idle one before the members go.
 */
#include "app/commands/WindowCloudCommands.h"

#include "app/commands/DocumentAdapters.h"
#include "app/commands/WindowCommands.h"
#include "app/lifecycle/ExampleDatabase.h"
#include "app/wiring/CloudSettings.h"
#include "document/CBComicDocument.h"
#include "document/CloudMenuTitle.h"
#include "document/CloudSyncCommand.h"
#include "document/CommandWindows.h"
#include "document/DocumentCommands.h"
#include "document/UserDefaults.h"
#include "document/WebPages.h"
#include "foundation/Alerts.h"
#include "foundation/InMemorySecretStore.h"
#include "foundation/ProductNames.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/status/StatusLineController.h"
#include "mainwindow/status/SyncCounter.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MainMenuBar.h"
#include "mainwindow/widgets/status/StatusBarView.h"
#include "model/core/NotificationCenter.h"
#include "model/entities/CBCollectible.h"
#include "online/OnlineSettings.h"
#include "online/Reachability.h"
#include "sync/CBAccountManager.h"
#include "sync/CBCloudSync.h"
#include "sync/FirstReconciliation.h"
#include "sync/NimboraTransport.h"
#include "sync/OlderSyncPorts.h"
#include "sync/TAVSyncService.h"
#include "sync/widgets/CBMyTavAccountWindowController.h"
#include "sync/widgets/CloudSyncWindow.h"
#include "ui/CBCheckboxMessageController.h"
#include "ui/CBURLMessageController.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace cv::app
{

using namespace Qt::StringLiterals;

namespace
{

// Covers the server names are fetched while the sync waits; a cover is never larger than this.
constexpr qint64 kMaxCoverBytes = 32 * 1024 * 1024;

// Waits for the reply in a local event loop, so the caller gets the bytes as a plain return value.
// A network error, a timeout or an oversized reply gives an empty array, never a partial cover.
QByteArray fetchCover(const QUrl& address)
{
    QNetworkAccessManager network;
    QNetworkRequest request(address);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 30 seconds. The loop is the timer's context object, so if the reply
    // comes first the pending shot goes with the loop.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // Clicks and key presses are held back during the wait, so the user cannot start another
    // command or close a window in the middle of a sync.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QByteArray bytes;
    // After a timeout the loop has ended but the reply is not finished, so this test tells the two
    // endings apart. The limit is 33,554,432 bytes; a reply one byte longer is dropped whole
    // rather than cut.
    if (reply->isFinished() && reply->error() == QNetworkReply::NoError &&
        reply->bytesAvailable() <= kMaxCoverBytes)
        bytes = reply->readAll();
    // Stops a request that outlived the timeout; the reply is then deleted while its network
    // manager still exists.
    reply->abort();
    delete reply;
    return bytes;
}

// What the status line counts once the cloud commands have gone with their database.
class IdleCounter final : public mainwindow::SyncCounter
{
public:
    Pending pending() const override { return {}; }
    bool hasAccount() const override { return true; }
    void setNumLocalChanges(int) override {}
    void determineLocalSyncStatus() override {}
    void determineCloudSyncStatus() override {}
};

// Trims the stored text, so a setting of nothing but spaces counts as empty where callers test for
// that.
QString setting(const document::UserDefaults& defaults, const char* key)
{
    return defaults.stringValue(QLatin1String(key)).trimmed();
}

} // namespace

// The link question and the sync window of the Sync command.
class WindowCloudCommands::SyncWindows final : public document::CloudSyncWindows
{
public:
    explicit SyncWindows(WindowCloudCommands& owner)
        : m_owner(owner)
    {
    }

    LinkAnswer askToLink(const QString& title, const QString& message,
                         const QString& checkboxTitle) override
    {
        CBCheckboxMessageController dialog(&m_owner.m_services.window);
        dialog.initWithTitle(title, message, checkboxTitle, false);
        dialog.showModal();
        // A return code of 1 is the yes answer. The checkbox is read whatever the answer was, so a
        // tick is reported with a refusal too.
        return {dialog.returnCode() == 1, dialog.checkboxButton()->isChecked()};
    }

    void runSync() override { m_owner.runSyncWindow(); }

private:
    WindowCloudCommands& m_owner;
};

// The status line's count of what waits to be synced, from a window-less sync.
class WindowCloudCommands::StatusCounter final : public mainwindow::SyncCounter
{
public:
    StatusCounter(sync::CBCloudSync::Services services, model::NotificationCenter& notifications,
                  std::function<bool()> hasAccount)
        : m_sync(std::move(services))
        , m_notifications(notifications)
        , m_hasAccount(std::move(hasAccount))
    {
    }

    Pending pending() const override
    {
        // The order matters, as the values fill the struct by position: local changes, local
        // deletes, cloud changes, cloud deletes.
        return {m_sync.numLocalChanges(), m_sync.numLocalDeletes(), m_sync.numCloudChanges(),
                m_sync.numCloudDeletes()};
    }
    bool hasAccount() const override { return m_hasAccount(); }
    void setNumLocalChanges(int count) override { m_sync.setNumLocalChanges(count); }
    void determineLocalSyncStatus() override { m_sync.determineLocalSyncStatus(); }
    void determineCloudSyncStatus() override
    {
        // The callback captures the notification center and not this counter, so it does not reach
        // into a counter that may have been replaced by the time the cloud answers.
        model::NotificationCenter& notifications = m_notifications;
        m_sync.determineCloudSyncStatus([&notifications] {
            notifications.post(QString(model::kCBDetermingSyncStatus), nullptr,
                               {{QStringLiteral("object"), 1}});
        });
    }

private:
    sync::CBCloudSync m_sync;
    model::NotificationCenter& m_notifications;
    std::function<bool()> m_hasAccount;
};

WindowCloudCommands::WindowCloudCommands(Services services)
    : QObject(nullptr)
    , m_services(std::move(services))
{
    // Points either at the window's store or at the one made here. The account keeps using it,
    // which is why m_memorySecrets is declared before m_account and so destroyed after it.
    SecretStore* secrets = m_services.secrets;
    if (!secrets) {
        m_memorySecrets = std::make_unique<InMemorySecretStore>();
        secrets = m_memorySecrets.get();
    }
    // The account's two settings functions keep a reference to these stores, so the document must
    // outlive the account.
    document::PreferenceStores& stores = m_services.document.preferences();
    m_account = std::make_unique<sync::CBAccountManager>(
        *secrets,
        document::CloudMenuTitle::keychainServiceName(ProductNames::applicationLongName()),
        sync::CBAccountManager::Settings{
            [&stores](const QString& key) { return stores.applicationPreferenceForKey(key); },
            [&stores](const QVariant& value, const QString& key) {
                stores.setApplicationPreference(value, key);
            }});
    // Done before the counter factory is installed below, because hasCloudAccount() asks first
    // whether the account is signed in.
    m_account->retrieveLogin();

    m_port = std::make_unique<ComicDocumentPort>(m_services.document, m_services.defaults,
                                                 m_services.notifications, m_services.alerts);
    // The sync command refers to the port and to these windows; both are declared before it in the
    // class, so they are still there when it is destroyed.
    m_syncWindows = std::make_unique<SyncWindows>(*this);
    m_syncCommand = std::make_unique<document::CloudSyncCommand>(
        *m_port, m_services.commands.documentCommands().updateAndLink(), *m_syncWindows,
        m_services.alerts, ExampleDatabase::examplePath());

    mainwindow::ActionRegistry& actions = m_services.commands.registry();
    actions.setHandler(u"syncWithNimbora"_s, [this](QAction*) { syncWithNimbora(); });
    actions.setHandler(QLatin1String(kCloudSyncStatus), [this](QAction*) { syncWithNimbora(); });
    actions.setHandler(QLatin1String(kShowMyTAVAccount), [this](QAction*) { showMyTAVAccount(); });
    actions.setHandler(QLatin1String(kTestConnection), [this](QAction*) { testConnection(); });
    addMenuItems();

    // The status line counts through a window-less sync of this database.
    mainwindow::StatusLineController& statusLine = m_services.window.lists()->statusLine();
    m_statusLine = &statusLine;
    // Each call builds a counter with its own sync over the shared account. The server address is
    // a function, not a value, so a changed setting is picked up the next time the sync asks for
    // it.
    statusLine.setSyncCounterFactory([this] {
        sync::CBCloudSync::Services services{m_services.document, *m_account, m_services.alerts};
        const document::UserDefaults& defaults = m_services.defaults;
        services.syncURL = [&defaults] {
            return sync::NimboraEndpoint::onHost(
                setting(defaults, CloudSettingsKeys::kCloudSyncURL));
        };
        services.applicationVersion = QCoreApplication::applicationVersion();
        return std::make_unique<StatusCounter>(std::move(services), m_services.notifications,
                                               [this] { return hasCloudAccount(); });
    });
    if (QAction* status = actions.find(QLatin1String(kCloudSyncStatus)))
        mainwindow::bindSyncStatusAction(*status, statusLine);
    // Must follow the factory: an earlier update would not count through this window's sync.
    statusLine.updateSyncStatus();
}

WindowCloudCommands::~WindowCloudCommands()
{
    // Runs in the destructor's body, while m_account still exists. The pointer is null if the
    // status line was destroyed first, and then nothing needs replacing.
    if (m_statusLine)
        m_statusLine->setSyncCounterFactory([] { return std::make_unique<IdleCounter>(); });
    // The entries are children of the Online menu. If the menu was deleted first, the pointers
    // have become null and delete does nothing.
    for (const QPointer<QAction>& item : std::as_const(m_items))
        delete item.data();
}

void WindowCloudCommands::addMenuItems()
{
    // The menu at index 1 is the Online menu; value() gives null when there are fewer menus, and
    // no entries are added then.
    QMenu* online = m_services.commands.menuBar().menus().value(1);
    if (!online)
        return;
    // After "Sync with TAV Cloud...", before "What is TAV Cloud?".
    QAction* before = nullptr;
    const QList<QAction*> entries = online->actions();
    // Finds the entry after the sync command. With the entries A, sync, B the match is at i = 1
    // and B is taken. If sync comes last, or is absent, `before` stays null and insertAction()
    // appends to the end.
    for (qsizetype i = 0; i + 1 < entries.size(); ++i)
        if (mainwindow::ActionRegistry::nameOf(entries.at(i)) == u"syncWithNimbora"_s)
            before = entries.at(i + 1);
    // Both entries go in front of the same action, so they appear in the order of the calls: the
    // account first, the connection test after it.
    const auto add = [this, online, before](const char* name, const QString& title) {
        auto* item = new QAction(title, online);
        m_services.commands.registry().bind(item, QLatin1String(name));
        online->insertAction(before, item);
        m_items.append(item);
    };
    add(kShowMyTAVAccount, tr("My TAV Account..."));
    add(kTestConnection, tr("Test Connection"));
}

void WindowCloudCommands::accountChanged()
{
    // A changed account may turn "What is TAV Cloud?" into "View My Collection", and a new one
    // has the changes of this collection waiting for it.
    m_services.commands.cloudTitle().refresh();
    if (m_statusLine)
        m_statusLine->updateSyncStatus();
}

bool WindowCloudCommands::hasCloudAccount() const
{
    if (m_account->signedIn())
        return true;
    // Reached when nobody is signed in: a stored name that is not blank still counts as an
    // account. A preference that was never set converts to an empty string and gives false.
    const QVariant stored = m_services.document.preferences().applicationPreferenceForKey(
        QLatin1String(sync::CBAccountManager::kUserNameKey));
    return !stored.toString().trimmed().isEmpty();
}

void WindowCloudCommands::syncWithNimbora()
{
    // Without a context no database is open, so there is nothing to sync or save.
    if (!m_services.document.context())
        return;
    // Changes are saved only when the command reports true.
    if (m_syncCommand->syncWithNimbora())
        m_services.commands.saveChanges();
}

void WindowCloudCommands::runSyncWindow()
{
    const document::UserDefaults& defaults = m_services.defaults;
    UrlOpener& opener = m_services.urlOpener;
    QWidget* parent = &m_services.window;
    // Declared before the sync, as is the refresher below, because the services carry bare
    // pointers to them: locals are destroyed in reverse order, so both outlast the sync. Without a
    // factory the pointer is null.
    std::unique_ptr<sync::FirstReconciliation> reconciliation =
        m_services.firstReconciliation ? m_services.firstReconciliation() : nullptr;

    sync::CBCloudSync::Services services{m_services.document, *m_account, m_services.alerts};
    services.syncURL = [&defaults] {
        return sync::NimboraEndpoint::onHost(setting(defaults, CloudSettingsKeys::kCloudSyncURL));
    };
    services.applicationVersion = QCoreApplication::applicationVersion();
    services.firstReconciliation = reconciliation.get();
    const std::unique_ptr<sync::NimboraRefresher> refresher =
        m_services.onlineRefresher ? m_services.onlineRefresher() : nullptr;
    services.refresher = refresher.get();
    services.urlMessage = [&defaults, &opener, parent](const QString& message,
                                                       const QString& helpPath,
                                                       sync::CBCloudSync::MessageButtons buttons) {
        CBURLMessageController dialog(opener, parent);
        dialog.setWindowTitle(tr("Sync with TAV Cloud"));
        const QString site = setting(defaults, OnlineSettingsKeys::kMakerSite);
        const bool yesNo = buttons == sync::CBCloudSync::MessageButtons::YesNo;
        // Without a site the link is left empty, since the help path alone is no address. The last
        // three arguments switch with the buttons: true, false, false for a plain message and
        // false, false, true for a yes/no question.
        dialog.initWithMessage(message, tr("More info"),
                               site.isEmpty() ? QString() : site + helpPath, !yesNo, false, yesNo);
        dialog.showModal();
        return dialog.returnCode();
    };
    services.viewCollectionQuestion = [parent](const QString& title, const QString& message,
                                               bool& dontShowAgain) {
        CBCheckboxMessageController dialog(parent);
        dialog.initWithTitle(title, message, tr("Don't show this message again"), false);
        dialog.showModal();
        // Written back whichever button closed the dialog, so the caller sees the tick even when
        // the answer was no.
        dontShowAgain = dialog.checkboxButton()->isChecked();
        return dialog.returnCode() == 1;
    };
    services.openCollection = [&defaults, &opener](const QString& user) {
        document::WebPages(defaults, opener).openNimboraSite(user);
    };
    services.fetchCover = fetchCover;

    sync::CBCloudSync sync(services);
    sync::CloudSyncWindow window(sync, parent);
    window.centerOnMainWindow();
    sync.awakeFromNib();
    // Blocks until the window closes, which is what lets the services capture local variables by
    // reference.
    window.showModal();

    mainwindow::DocumentLists& lists = *m_services.window.lists();
    // The sync may have changed items the list shows, and no result is consulted here, so the list
    // and the counts are refreshed after every run.
    lists.reloadOutlineView();
    lists.statusLine().updateSyncStatus();
}

sync::CBMyTavAccountWindowController::Services WindowCloudCommands::accountWindowServices()
{
    const document::UserDefaults& defaults = m_services.defaults;
    // The sites and the connection test are passed as functions, so the account window reads the
    // settings when it needs them. The test captures this object, which therefore has to exist
    // whenever it is called.
    return {*m_account,
            m_services.alerts,
            m_services.urlOpener,
            [this] { return testConnectionResult(); },
            [&defaults] { return setting(defaults, document::WebSiteKeys::kCloudCollectionSite); },
            [&defaults] { return setting(defaults, OnlineSettingsKeys::kMakerSite); }};
}

void WindowCloudCommands::runAccountWindow(QWidget* parent)
{
    sync::CBMyTavAccountWindowController window(accountWindowServices(),
                                                parent ? parent : &m_services.window);
    // Returns once the window has closed, so the menu title and counter are refreshed before the
    // caller goes on.
    window.showModal();
    accountChanged();
}

void WindowCloudCommands::showMyTAVAccount()
{
    auto* window =
        new sync::CBMyTavAccountWindowController(accountWindowServices(), &m_services.window);
    // Unlike runAccountWindow(), this returns while the sheet is open, so the window is created on
    // the heap. The document window may take these commands down before the sheet ends; the
    // guarded pointer then makes the callback do nothing.
    window->beginSheet(&m_services.window, [self = QPointer<WindowCloudCommands>(this)](int) {
        if (self)
            self->accountChanged();
    });
    window->raise();
    window->activateWindow();
}

QString WindowCloudCommands::testConnectionResult() const
{
    // Reads the site anew on each call, so a test after a settings change uses the new address.
    // The menu command and the account window share this method.
    return TcpConnectionTester(setting(m_services.defaults, OnlineSettingsKeys::kMakerSite))
        .testConnectionResult();
}

void WindowCloudCommands::testConnection()
{
    // The test runs while the arguments are being built, so the alert appears with the result
    // already in it. OK is the sole button, so the answer is not looked at.
    m_services.alerts.ask({AlertStyle::Information,
                           tr("Test Connection"),
                           tr("Test Connection"),
                           testConnectionResult(),
                           {tr("OK")},
                           0,
                           0});
}

} // namespace cv::app

#include "moc_WindowCloudCommands.cpp"
