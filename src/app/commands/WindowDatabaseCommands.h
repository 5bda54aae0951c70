#pragma once

#include "app/commands/DocumentAdapters.h"
#include "document/Backups.h"
#include "document/widgets/CBDatabaseTotals.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class PreferenceStore;
} // namespace cv

namespace cv::document
{
class CBComicDocument;
struct PackageError;
class UserDefaults;
} // namespace cv::document

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

class WindowCommands;
class WindowDetails;

// What the database commands ask of the application rather than of the window: the commands that
// put another database in place of the open one, and the list font. Empty functions leave those
// commands without effect.
struct ApplicationCommands {
    // Opens the package at the path in place of the open database.
    std::function<bool(const QString& packagePath, document::PackageError* error)> openDocument;
    // Restores the open database from one of its backups and opens it again.
    std::function<bool(const document::BackupMenuEntry& entry, document::PackageError* error)>
        restoreBackup;
    // Asks where a copy goes: the chosen path, or empty when cancelled. Empty: the file dialog.
    std::function<QString(const QString& title, const QString& folder, const QString& name,
                          const QString& extension)>
        chooseSavePath;
    // The list and details font, and the application's way of making a font the current one.
    std::function<QFont()> listFont;
    std::function<void(const QFont&)> setListFont;
    // Whether the open database may give way to another now; false with the reason when a window
    // of its own is open. Empty: the commands ask nothing first.
    std::function<bool(document::PackageError* error)> mayReplaceDocument;
};

// The commands of the Edit, Database, File and Help menus that work on the whole database or the
// application rather than on the selected comics: Undo and Redo over the database's history,
// Database Totals, Re-number, Rebuild Search Texts, Save a Copy As, the Backups menu and its
// restore, the three text sizes, Print and About. Commands that replace the open database run
// once the menu's event has been handled, since they free the window whose menu chose them.
class WindowDatabaseCommands final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        model::NotificationCenter& notifications;
        PreferenceStore& preferences;
        const CBApplicationDelegate& registry;
        Alerts& alerts;
        ApplicationCommands application;
    };

    // `commands` and `details` are the window's parts; each must outlive this one.
    WindowDatabaseCommands(mainwindow::CBLayoutWindowController& window, WindowCommands& commands,
                           WindowDetails& details, Services services);
    ~WindowDatabaseCommands() override;

    QMenu* backupsMenu() const { return m_backupsMenu; }
    QAction* undoAction() const { return m_undo; }
    QAction* redoAction() const { return m_redo; }
    const document::DatabaseTotalsCommand& totals() const { return *m_totals; }

    // Makes `font` the list and details font of the window and of the application.
    void applyTextFont(const QFont& font);

private:
    void addUndoItems();
    void addFileItems();
    void addBackupsMenu();
    void addAboutItem();
    void routeCommands();

    void showReAssingIndexEditor();
    void regenerateSearchStrings();
    void saveDocumentAs();
    void fillBackupsMenu();
    void restoreBackup(const document::BackupMenuEntry& entry);
    // Whether the database may give way to another now; when not, the user is told why under
    // `failureTitle`.
    bool mayReplaceDocument(const QString& failureTitle) const;
    void showAbout();
    void printCollection();
    void changeTextSize(const char* command);
    // After an undo or a redo: the change is stored and the window shows it.
    void historyMoved();

    mainwindow::CBLayoutWindowController& m_window;
    WindowCommands& m_commands;
    WindowDetails& m_details;
    Services m_services;
    ComicDocumentPort m_documentPort;
    std::unique_ptr<document::DatabaseTotalsCommand> m_totals;
    QPointer<QMenu> m_backupsMenu;
    QPointer<QAction> m_undo;
    QPointer<QAction> m_redo;
    QPointer<QAction> m_printItem;
};

// Tells the user why a help or web item opened nothing: its site has no address set.
void tellNoWebAddress(Alerts& alerts, const QString& siteKey);

} // namespace cv::app
