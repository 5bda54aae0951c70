#pragma once

#include "mainwindow/menus/ContextMenuValidation.h"
#include "mainwindow/menus/FolderSetMenus.h"
#include "mainwindow/menus/MenuEntry.h"
#include "mainwindow/menus/StatisticsMenu.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;

namespace cv::mainwindow
{

class ActionRegistry;

// The menus of the document window that follow the stored sets and the selection: the four
// pull-down buttons (folder sets, column sets, sort sets, statistics fields), the main menu's
// folder-set menu, the folder panel's context menu and the item list's context menu. Each update
// empties a menu and fills it from a builder's entries; the context menus and the statistics
// pull-down are validated against a fresh selection each time they open.
class WindowMenus : public QObject
{
    Q_OBJECT
public:
    using SelectionSource = std::function<ContextMenuSelection()>;

    // The menus and buttons are made here; `registry` carries out their commands and must
    // outlive this object. The buttons and menus are parented to `window`.
    WindowMenus(ActionRegistry& registry, QWidget* window);

    // Where validation reads the selection; until one is set everything is enabled.
    void setSelectionSource(SelectionSource source);

    QToolButton* folderGroupingButton() const { return m_folderGroupingButton; }
    QToolButton* columnFieldsButton() const { return m_columnFieldsButton; }
    QToolButton* sortColumnButton() const { return m_sortColumnButton; }
    QToolButton* statisticsFolderButton() const { return m_statisticsFolderButton; }
    QMenu* foldersMenu() const { return m_foldersMenu; }
    QMenu* treeFoldersMenu() const { return m_treeFoldersMenu; }
    QMenu* tableMenu() const { return m_tableMenu; }
    // The main menu's "Select Folder Fields" item.
    QAction* mainMenuCustomItem() const { return m_mainMenuCustomItem; }
    // The folder key of each statistics item, at the item's tag.
    const QStringList& statsMenuItemKeys() const { return m_statsMenuItemKeys; }
    // The folder key a chosen statistics item charts: the key at its tag, else its title.
    QString statisticsKeyFor(const QAction* item) const;

    // Rebuilds the folder-set menus in their three places and the folder panel's context menu
    // for the panel's selected row.
    void updateCustomFoldersMenu(const QList<CBFolderGroupSet>& storedSets,
                                 const FolderGrouping& grouping, const FolderMenuRow& panelRow,
                                 const QString& collectibleName);
    // Shows the item list's context menu for the list's selected row: folder rows hide the
    // standard items and offer their level's pick-list items.
    void updateCustomFoldersListMenu(const FolderMenuRow& listRow, const QStringList& structure);
    void updateStatisticsMenu(const StatisticsMenu& menu);
    void updateCustomColumnFieldsMenu(const MenuSpec& entries);
    void updateCustomSortMenu(const MenuSpec& entries);

    // Validates the context menus and the statistics pull-down now, as opening them would.
    void validate();

private:
    QToolButton* makePullDown(const QString& objectName, const QString& title, QWidget* window);
    ContextMenuItemState stateFor(const QString& name, const QString& title) const;

    ActionRegistry& m_registry;
    SelectionSource m_selection;
    QToolButton* m_folderGroupingButton = nullptr;
    QToolButton* m_columnFieldsButton = nullptr;
    QToolButton* m_sortColumnButton = nullptr;
    QToolButton* m_statisticsFolderButton = nullptr;
    QMenu* m_foldersMenu = nullptr;
    QMenu* m_treeFoldersMenu = nullptr;
    QMenu* m_tableMenu = nullptr;
    QAction* m_mainMenuCustomItem = nullptr;
    QList<QAction*> m_folderListItems;
    QStringList m_statsMenuItemKeys;
};

// The item list's context menu commands, in menu order, with their titles.
struct TableMenuCommand {
    const char* action;
    const char* title;
};
const QList<TableMenuCommand>& tableMenuCommands();

} // namespace cv::mainwindow
