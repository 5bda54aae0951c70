#pragma once

#include "app/commands/WindowDatabaseCommands.h"

#include <QString>

#include <functional>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class PreferenceStore;
class SecretStore;
class UrlOpener;
} // namespace cv

namespace cv::document
{
class CBComicDocument;
class PreferenceStores;
class UserDefaults;
} // namespace cv::document

namespace cv::model
{
class NotificationCenter;
}

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

class AppScanners;
class DetailsCoverDrops;
class WindowCommands;
class WindowContextMenus;
class WindowCoverViews;
class WindowDetails;
class WindowPreferences;
class WindowSetMenus;

// What the covers, the details and the commands of a document window use. Every reference must
// outlive the window's parts.
struct DocumentWindowServices {
    document::CBComicDocument& document;
    document::UserDefaults& defaults;
    model::NotificationCenter& notifications;
    // The application preferences through the open document.
    PreferenceStore& preferences;
    // The window's lifetime also sets which database's user-defined fields it answers for.
    CBApplicationDelegate& registry;
    Alerts& alerts;
    UrlOpener& urlOpener;
    // The application's details templates.
    QString templateFolder;
    QString thumbnailFolder;
    bool detailsInWebEngine = true;
    // The application's command that makes a new database.
    std::function<void()> newDatabase = {};
    // Save a Copy As, the backups' restore and the text sizes.
    ApplicationCommands application = {};
    // The application's barcode readers and phone link; none where the window has no scanners.
    AppScanners* scanners = nullptr;
    // The desktop's keyring for the cloud account; none: kept in memory for the window.
    SecretStore* secrets = nullptr;
};

// The parts made for one window; the window owns them.
struct DocumentWindowParts {
    WindowCoverViews* covers = nullptr;
    WindowDetails* details = nullptr;
    WindowCommands* commands = nullptr;
    DetailsCoverDrops* coverDrops = nullptr;
    WindowSetMenus* setMenus = nullptr;
    WindowPreferences* preferences = nullptr;
    WindowContextMenus* contextMenus = nullptr;
    WindowDatabaseCommands* databaseCommands = nullptr;
};

// Fills a new document window for the open database: its lists (folders, item list, status
// line) over `stores`, the document's preferences over the user defaults, which must outlive the
// window; then the cover views, the details pane and the menus, toolbar and item commands,
// connected with each other.
DocumentWindowParts bindDocumentWindow(mainwindow::CBLayoutWindowController& window,
                                       const DocumentWindowServices& services,
                                       document::PreferenceStores& stores);

} // namespace cv::app
