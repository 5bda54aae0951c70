#pragma once

#include "folders/CBFolderGroupSet.h"
#include "mainwindow/menus/MenuEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cv
{
class CBFolder;
}

namespace cv::mainwindow
{

// The folder grouping the window shows: the current set, when there is one, and the folder keys
// it groups by (empty without a current set, or for a set without levels).
struct FolderGrouping {
    std::optional<CBFolderGroupSet> current;
    QStringList structure;
};

// The folder-set entries that the pull-down, the main menu and the folder panel's "Folders"
// submenu all show, in the same order: "No Folders", a separator, one item per stored set that
// has levels (stored order), a separator and "Select Folder Fields". The first item of the
// current set's identity is ticked; "No Folders" when the grouping has no levels.
MenuSpec folderSetEntries(const QList<CBFolderGroupSet>& storedSets,
                          const FolderGrouping& grouping);

// The pull-down button's title: the current set's name, or "No Folders" without one.
QString folderSetButtonTitle(const FolderGrouping& grouping);

// The row a context menu is opened on, as the folder menus see it.
struct FolderMenuRow {
    enum class Kind { None, Item, Folder };
    Kind kind = Kind::None;
    bool hasParentFolder = false;
    int folderLevel = 0; // 1 for the first grouping level
    int row = -1;        // the row in its view

    static FolderMenuRow item(int row = -1) { return {Kind::Item, false, 0, row}; }
    static FolderMenuRow folder(int level, bool hasParent = true, int row = -1)
    {
        return {Kind::Folder, hasParent, level, row};
    }
};

// The row of `folder` as the folder menus see it (`row` its row in the view, -1 when unknown); a
// null folder is no row at all.
FolderMenuRow folderMenuRowOf(const CBFolder* folder, int row = -1);

// "Edit %1" and "Manage %1 List" for a folder of `level`, with the folder key of that level as
// title word and represented object; none when the level lies outside the grouping.
MenuSpec folderListEntries(int level, const QStringList& structure);

// The folder panel's context menu: for an item row "Edit <collectible>" and "Remove
// <collectible>", for a folder below the root the pick-list items of its level, each followed by
// a separator; then "Folders" with the folder-set entries as its submenu.
MenuSpec folderPanelMenu(const FolderMenuRow& row, const FolderGrouping& grouping,
                         const MenuSpec& folderSets, const QString& collectibleName);

// What the item list's context menu shows for the selected row: its standard items hidden or
// not, and the pick-list items added for a folder row of the two-panel layouts.
struct ListMenuFolderPlan {
    bool hideStandardItems = false;
    MenuSpec extraItems;
};
ListMenuFolderPlan listMenuFolderPlan(const FolderMenuRow& row, const QStringList& structure);

} // namespace cv::mainwindow
