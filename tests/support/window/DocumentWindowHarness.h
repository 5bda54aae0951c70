#pragma once

#include "app/lifecycle/AppScanners.h"
#include "app/session/DocumentSession.h"
#include "app/window/DocumentWindowParts.h"
#include "app/session/DocumentWindows.h"
#include "app/commands/FileMenu.h"
#include "app/session/SessionPreferenceStore.h"
#include "app/commands/WindowDatabaseCommands.h"
#include "document/PreferenceStores.h"
#include "mainwindow/frame/LayoutSizes.h"
#include "model/core/NotificationCenter.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/FreshHome.h"
#include "support/ui/RecordingUrlOpener.h"

#include <QApplication>
#include <QFont>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QAction;

namespace cv
{
class Alerts;
}

namespace cv::document
{
class UserDefaults;
}

namespace cv::mainwindow
{
class CBLayoutWindowController;
class DocumentLists;
class ItemListModel;
} // namespace cv::mainwindow

namespace cv::test
{

// The application's services around one database in a home of its own, bound to its document
// window the way the application binds them (the details in a text browser, as there is no
// display), for the window tests and the benchmarks that drive the window. The File menu's
// commands and the application's New Collection run what the user of the harness puts in
// `fileHooks` and `newDatabaseHook`, and nothing where it puts nothing.
class DocumentWindowHarness
{
    // First made and last gone: the window holds on to them until it closes.
    std::unique_ptr<Alerts> m_alerts;
    Alerts* m_windowAlerts;
    bool m_applicationParts;

public:
    struct Setup {
        // Where the user defaults are kept; empty: in memory, unless `userSettingsFile`.
        QString settingsFile;
        // The settings file of the harness's home, where the program looks for it.
        bool userSettingsFile = false;
        // Runs in the new home before the user defaults are read from it; its answer is kept in
        // `homePrepared`.
        std::function<bool()> prepareHome;
        // Where the window's questions go; the harness keeps it.
        std::unique_ptr<Alerts> alerts;
        // The window gets the application's own commands (New Collection, Save a Copy As, the
        // backups' restore, the text sizes) and its scanners; without, it has none of them.
        bool applicationParts = true;
    };

    explicit DocumentWindowHarness(Setup setup);
    virtual ~DocumentWindowHarness();
    DocumentWindowHarness(const DocumentWindowHarness&) = delete;
    DocumentWindowHarness& operator=(const DocumentWindowHarness&) = delete;

    mainwindow::CBLayoutWindowController* window() const { return windows.window(); }
    mainwindow::DocumentLists& lists() const;
    mainwindow::ItemListModel& listModel() const;
    // Shows the open database's window at the size every window test sees it at.
    void showWindow() const;
    // The item `itemText` of the menu bar's menu `menuTitle`, their mnemonics left out; none
    // when there is no such item.
    QAction* menuItem(const QString& menuTitle, const QString& itemText) const;
    // The same once the menu has opened as the user opens it, which validates its items.
    QAction* openedMenuItem(const QString& menuTitle, const QString& itemText) const;
    // The item titled `title` of the opened File submenu `menu` ("importMenu", "exportMenu").
    QAction* fileItem(const char* menu, const QString& title) const;
    // The alerts handed over in the setup.
    Alerts& ownAlerts() const { return *m_alerts; }
    // From the next window on its questions go to `alerts`, which outlives that window.
    void answerWith(Alerts& alerts) { m_windowAlerts = &alerts; }

    // The database commands' view of the application: this session, the save panel's answer
    // and a list font kept here as the application object keeps its own.
    app::ApplicationCommands applicationCommands();

    FreshHome home;
    bool homePrepared = false;
    // For the packages and files of the user of the harness; it goes once the window is closed.
    QTemporaryDir dir;
    // Behind a pointer so that the users that never read the settings do not depend on their
    // header; one that reads them includes it.
    std::unique_ptr<document::UserDefaults> ownDefaults;
    document::UserDefaults& defaults;
    model::NotificationCenter notifications;
    app::AppScanners scanners{defaults, notifications};
    CBComicApplicationDelegate registry;
    mainwindow::LayoutSizes sizes;
    RecordingUrlOpener urlOpener;
    QFont listFont{QApplication::font().family(), 13};
    // What the save panel answers (empty: cancelled).
    QString savePanelAnswer;
    app::FileCommands fileHooks;
    // What the application's New Collection command does when a window part runs it.
    std::function<void()> newDatabaseHook;
    app::DocumentWindows windows{defaults, sizes, forwardingFileCommands(), [] { return true; }};
    app::DocumentSession session{notifications, defaults, windows};
    app::SessionPreferenceStore preferences{defaults, session};
    std::unique_ptr<document::PreferenceStores> stores;
    app::DocumentWindowParts parts;

protected:
    // The File menu's commands that run what is in `fileHooks`.
    app::FileCommands forwardingFileCommands();

private:
    QAction* findMenuItem(const QString& menuTitle, const QString& itemText, bool open) const;
    void bind(mainwindow::CBLayoutWindowController& window);
    std::unique_ptr<document::UserDefaults> makeDefaults(const Setup& setup);
};

} // namespace cv::test
