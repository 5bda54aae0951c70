/*
 * Sets up the services around one document session and binds each new window to them through a
 * callback given to the window keeper. Opening a document through the session leads to bind(),
 * which hands the services to the application's own binding code. The menu helpers then find
 * actions by their text in the bound window, and the command tables route back to hooks and
 * answers that a test may change at any time. The window helpers need an open window, as they use
 * window() unchecked.
 */
#include "support/window/DocumentWindowHarness.h"

#include "document/BundleInfo.h"
#include "document/UserDefaults.h"
#include "foundation/Alerts.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace cv::test
{

// Members are built in the order the header declares them, so the home and homePrepared already
// exist when makeDefaults() uses them, and the alerts are moved out of the setup first.
DocumentWindowHarness::DocumentWindowHarness(Setup setup)
    : m_alerts(std::move(setup.alerts))
    , m_windowAlerts(m_alerts.get())
    , m_applicationParts(setup.applicationParts)
    , ownDefaults(makeDefaults(setup))
    , defaults(*ownDefaults)
{
    defaults.registerDefaults(document::BundleInfo::registeredDefaults());
    registry.init();
    // The shared pointer refers to a member of this harness, so the destructor clears it again.
    CBApplicationDelegate::setShared(&registry);
    registry.awakeFromNib();
    windows.setDocumentBinder(
        [this](mainwindow::CBLayoutWindowController& window) { bind(window); });
}

DocumentWindowHarness::~DocumentWindowHarness()
{
    // Closed by hand while every member is still alive, since the window uses the services, the
    // alerts and the registry.
    session.closeDocument();
    CBApplicationDelegate::setShared(nullptr);
}

std::unique_ptr<document::UserDefaults> DocumentWindowHarness::makeDefaults(const Setup& setup)
{
    // Must come before the defaults are constructed, so that a settings file written by the hook
    // is there to be read.
    if (setup.prepareHome)
        homePrepared = setup.prepareHome();
    // userSettingsFile wins over settingsFile when both are set.
    return std::make_unique<document::UserDefaults>(
        setup.userSettingsFile ? document::UserDefaults::standardFilePath() : setup.settingsFile);
}

void DocumentWindowHarness::bind(mainwindow::CBLayoutWindowController& window)
{
    // Needs a session that already has its document and preferences. The stores are declared
    // before the parts in the header, so at destruction the parts that were given them go first.
    stores = std::make_unique<document::PreferenceStores>(defaults, *session.preferences());
    // The alerts pointer is dereferenced here, which is why answerWith() affects only later
    // windows. It must not be null: the setup has to bring alerts, or answerWith() has to come
    // before the first window.
    app::DocumentWindowServices services{*session.document(),
                                         defaults,
                                         notifications,
                                         preferences,
                                         registry,
                                         *m_windowAlerts,
                                         urlOpener,
                                         QStringLiteral(CV_SOURCE_TEMPLATES_DIR),
                                         home.path() + QStringLiteral("/covers"),
                                         false};
    if (m_applicationParts) {
        // The hook is looked up when the command runs, so a test can set or replace it after the
        // window is bound.
        services.newDatabase = [this] {
            if (newDatabaseHook)
                newDatabaseHook();
        };
        services.application = applicationCommands();
        services.scanners = &scanners;
    }
    parts = app::bindDocumentWindow(window, services, *stores);
}

mainwindow::DocumentLists& DocumentWindowHarness::lists() const
{
    return *window()->lists();
}

mainwindow::ItemListModel& DocumentWindowHarness::listModel() const
{
    return lists().list().model();
}

void DocumentWindowHarness::showWindow() const
{
    window()->resize(1400, 900);
    window()->show();
}

QAction* DocumentWindowHarness::menuItem(const QString& menuTitle, const QString& itemText) const
{
    return findMenuItem(menuTitle, itemText, false);
}

QAction* DocumentWindowHarness::openedMenuItem(const QString& menuTitle,
                                               const QString& itemText) const
{
    return findMenuItem(menuTitle, itemText, true);
}

QAction* DocumentWindowHarness::findMenuItem(const QString& menuTitle, const QString& itemText,
                                             bool open) const
{
    for (QAction* top : window()->menuBar()->actions()) {
        // text() returns a copy, so removing the mnemonic marks leaves the action alone: "&File"
        // is compared as "File".
        if (!top->menu() || top->text().remove(u'&') != menuTitle)
            continue;
        // Emitted before the actions are listed, because handlers of this signal may change or
        // rebuild the items.
        if (open)
            emit top->menu()->aboutToShow();
        for (QAction* item : top->menu()->actions())
            if (item->text().remove(u'&') == itemText)
                return item;
    }
    return nullptr;
}

QAction* DocumentWindowHarness::fileItem(const char* menu, const QString& title) const
{
    // The submenu is found by its object name, not its title, at any depth below the menu bar.
    // Item texts are then compared exactly, mnemonic marks included, unlike in findMenuItem().
    auto* sub = window()->menuBar()->findChild<QMenu*>(QLatin1String(menu));
    if (!sub)
        return nullptr;
    emit sub->aboutToShow();
    for (QAction* item : sub->actions())
        if (item->text() == title)
            return item;
    return nullptr;
}

app::ApplicationCommands DocumentWindowHarness::applicationCommands()
{
    // The lambdas hold this harness by pointer and must not outlive it. The save panel's four
    // arguments are ignored: savePanelAnswer is returned as it stands at the time of the call.
    return {[this](const QString& path, document::PackageError* error) {
                return session.openDocument(path, error);
            },
            [this](const document::BackupMenuEntry& entry, document::PackageError* error) {
                return session.restoreBackup(entry, error);
            },
            [this](const QString&, const QString&, const QString&, const QString&) {
                return savePanelAnswer;
            },
            [this] { return listFont; },
            [this](const QFont& font) { listFont = font; },
            [this](document::PackageError* error) { return session.mayLetDocumentGo(error); }};
}

app::FileCommands DocumentWindowHarness::forwardingFileCommands()
{
    // Called while the windows member is being initialised, which works because fileHooks is
    // declared before it. Each command reads its hook only when it runs; an empty hook does
    // nothing, and without a recentPaths hook the list is empty.
    const auto run = [](const std::function<void()>& hook) {
        if (hook)
            hook();
    };
    return {[this, run] { run(fileHooks.newDocument); },
            [this, run] { run(fileHooks.openDocument); },
            [this](const QString& path) {
                if (fileHooks.openRecent)
                    fileHooks.openRecent(path);
            },
            [this] { return fileHooks.recentPaths ? fileHooks.recentPaths() : QStringList(); },
            [this, run] { run(fileHooks.clearRecent); },
            [this, run] { run(fileHooks.closeDocument); },
            [this, run] { run(fileHooks.quit); }};
}

} // namespace cv::test
