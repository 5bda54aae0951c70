#pragma once

#include "app/commands/DocumentAdapters.h"
#include "app/commands/WindowOnlineCommands.h"
#include "app/window/ListFolderDrops.h"
#include "app/window/SelectionAfterEdit.h"
#include "app/wiring/EditWindowSettings.h"
#include "app/wiring/OlderSyncWindow.h"
#include "app/wiring/OnlineCommandWindows.h"
#include "app/wiring/WindowAddWindow.h"
#include "app/wiring/WindowLoans.h"
#include "document/CloudMenuTitle.h"
#include "document/WebPages.h"
#include "foundation/InMemorySecretStore.h"
#include "mainwindow/menus/ToolbarLayout.h"
#include "mainwindow/widgets/menus/MainToolbar.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QToolButton;

namespace cv
{
class Alerts;
class CBApplicationDelegate;
class CBTemplateManager;
class PreferenceStore;
class UrlOpener;
} // namespace cv

namespace cv::model
{
class CBCollectible;
}

namespace cv::document
{
class CBComicDocument;
class DocumentCommands;
class ManualAdd;
struct SelectionSnapshot;
} // namespace cv::document

namespace cv::mainwindow
{
class ActionRegistry;
class CBLayoutWindowController;
class EditInListController;
class MainMenuBar;
class MenuCommands;
class WindowMenus;
} // namespace cv::mainwindow

namespace cv::app
{

// The commands of a document window: the item, online, database and help menus, the toolbar
// and the View menu's folder sets, all enabled by the item list's selection, with the item
// commands carried out on the open database. The document saves after every command and after
// each change made in the list itself (a rating click); the items a command made are selected.
// The edit command opens the comic edit window, "Add Manually" a new comic in it, "Add Comics"
// and scanned codes the add window, the link command the link window, the update, submission and
// cover commands the online item windows, and list rows dragged onto a folder take its value;
// Lend and Return run the loan editor and the loan manager takes scanned codes while it is open.
// Made once the window's lists are bound; the window keeps it as a document part.
class WindowCommands final : public QObject
{
    Q_OBJECT
public:
    struct Services {
        document::CBComicDocument& document;
        document::UserDefaults& defaults;
        model::NotificationCenter& notifications;
        // The application preferences through the open document (the stored sets).
        PreferenceStore& preferences;
        const CBApplicationDelegate& registry;
        Alerts& alerts;
        UrlOpener& urlOpener;
        ListWindowPort::Hooks details;
        // The details' templates, which the link window's previews use.
        CBTemplateManager& templates;
        // The application's command that makes a new database; empty where there is none.
        std::function<void()> newDatabase = {};
        // The desktop's keyring, which holds the cloud account's password; none: kept in memory.
        SecretStore* secrets = nullptr;
    };

    WindowCommands(mainwindow::CBLayoutWindowController& window, Services services);
    ~WindowCommands() override;

    mainwindow::ActionRegistry& registry() const { return *m_registry; }
    mainwindow::MainMenuBar& menuBar() const { return *m_menuBar; }
    mainwindow::MainToolbar& toolbar() const { return *m_toolbar; }
    mainwindow::WindowMenus& windowMenus() const { return *m_windowMenus; }
    WindowLoans& loans() const { return *m_loans; }
    const SettingsReadingEditSheet& editSheet() const { return *m_editSheet; }
    WindowAddWindow& addWindow() const { return *m_addWindow; }
    const OnlineCommandWindows& onlineWindows() const { return *m_onlineWindows; }
    ListFolderDrops& drops() const { return *m_drops; }
    mainwindow::EditInListController& editInList() const { return *m_editInList; }
    document::DocumentCommands& documentCommands() const { return *m_commands; }
    // The older whole-collection sync window: the cloud sync window's first reconciliation.
    OlderSyncReconciliation& firstReconciliation() const { return *m_olderSync; }
    StoredNimboraAccount& nimboraAccount() const { return *m_nimboraAccount; }
    // Where the cloud account's password is kept: the desktop's keyring, or this window's memory.
    SecretStore& secrets() { return m_services.secrets ? *m_services.secrets : m_secrets; }
    // "What is TAV Cloud?" or "View My Collection", as the stored cloud account says.
    document::CloudMenuTitle& cloudTitle() const { return *m_cloudTitle; }

    // The menu rules' view of the list's selection now.
    document::SelectionSnapshot selection() const;
    // Writes the open database's changes, when it has any; a failure is shown to the user.
    void saveChanges();
    // Rebuilds the View menu's folder-set entries from the stored sets.
    void rebuildFolderSetMenus();
    // Adds to the settings each edit window is made with (the pick-list buttons' opener).
    void setEditSettingsHook(std::function<void(CBComicEditWindow::Settings&)> hook)
    {
        m_editSettingsHook = std::move(hook);
    }

private:
    void routeWindowCommands();
    // The Online menu's report items: the online database's report page in the browser.
    void routeReportCommands();
    // The comics the edit window edited last (after Previous or Next, the one it moved to); none
    // without a window.
    model::ObjectList editedLastInEditWindow() const;
    void makeEditSheet();
    // Selects the items the last command added, duplicated or merged.
    void selectCommandedItems();
    void makeAddWindow();
    void makeOlderSync();
    // "Add Manually": the toolbar button and the Edit menu's item.
    void makeManualAdd();
    // The list's "Edit in List" button and the mode it switches.
    void makeEditInList();
    // The edit and add windows work on saved items: the list leaves edit-in-list mode first.
    void leaveEditInList();
    // The menus and the toolbar follow the selection: the first change of a turn of the event
    // loop at once, so a shortcut pressed next finds them right, and any further changes of the
    // same turn (a reload's restore, a command that selects twice) once, when the turn ends.
    void selectionChanged();
    void validate();
    // The online item windows and commands (cover search and upload, update, submission,
    // paperbacks) with what they act on.
    WindowOnlineCommands::Services onlineCommandServices();

    mainwindow::CBLayoutWindowController& m_window;
    Services m_services;
    ComicDocumentPort m_documentPort;
    ListWindowPort m_windowPort;
    std::function<void(CBComicEditWindow::Settings&)> m_editSettingsHook;
    std::unique_ptr<WindowLoans> m_loans;
    std::unique_ptr<SettingsReadingEditSheet> m_editSheet;
    std::unique_ptr<WindowAddWindow> m_addWindow;
    std::unique_ptr<OnlineItemWindows> m_onlineItems;
    std::unique_ptr<OnlineCommandWindows> m_onlineWindows;
    QPointer<ListFolderDrops> m_drops;
    QPointer<SelectionAfterEdit> m_selectionAfterEdit;
    InMemorySecretStore m_secrets;
    document::WebPages m_webPages;
    mainwindow::UserDefaultsToolbarSettings m_toolbarSettings;
    std::unique_ptr<document::CloudMenuTitle> m_cloudTitle;
    std::unique_ptr<StoredNimboraAccount> m_nimboraAccount;
    std::unique_ptr<OlderSyncReconciliation> m_olderSync;
    std::unique_ptr<document::DocumentCommands> m_commands;
    std::unique_ptr<document::ManualAdd> m_manualAdd;
    std::unique_ptr<mainwindow::MenuCommands> m_menuCommands;
    mainwindow::ActionRegistry* m_registry = nullptr;
    std::unique_ptr<mainwindow::MainMenuBar> m_menuBar;
    std::unique_ptr<mainwindow::WindowMenus> m_windowMenus;
    QPointer<mainwindow::MainToolbar> m_toolbar;
    std::unique_ptr<mainwindow::EditInListController> m_editInList;
    QPointer<QToolButton> m_editInListButton;
    // Runs at the end of a turn in which the menus were validated.
    QTimer m_validation;
    bool m_validationStale = false;
};

} // namespace cv::app
