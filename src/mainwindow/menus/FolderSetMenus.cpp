/*
 * Builds the menu entries for choosing a folder set and for editing the pick list behind a folder
 * level, and fits them into the folder panel's and the item list's context menus. folderMenuRowOf
 * turns a folder into the plain row description on which both menus decide, and folderListEntries
 * turns that row's level into entries. The functions keep no state, so the caller passes the
 * grouping, or its structure, each time.
 */
#include "mainwindow/menus/FolderSetMenus.h"

#include "folders/CBFolder.h"
#include "mainwindow/menus/MenuActionNames.h"

namespace cv::mainwindow
{

namespace
{

QString noFoldersTitle()
{
    return QStringLiteral("No Folders");
}

} // namespace

MenuSpec folderSetEntries(const QList<CBFolderGroupSet>& storedSets, const FolderGrouping& grouping)
{
    MenuSpec entries;
    // The tick follows the levels, not the presence of a set: a current set without levels ticks
    // this entry, while the button still shows that set's name.
    entries.append(MenuEntry::item(noFoldersTitle(), QLatin1String(MenuActionNames::kNoGrouping),
                                   {}, grouping.structure.isEmpty()));
    entries.append(MenuEntry::separator());
    bool currentTicked = false;
    for (const CBFolderGroupSet& set : storedSets) {
        // A set without levels would group nothing; choosing it is not offered.
        if (set.selectedFolders().isEmpty())
            continue;
        // Sets copied by hand may share an identity; only the first of them shows as current.
        const bool isCurrent =
            !currentTicked && grouping.current && set.UUID() == grouping.current->UUID();
        currentTicked = currentTicked || isCurrent;
        // The entry carries the set's UUID because the action is the same for every set and names
        // may repeat.
        entries.append(MenuEntry::item(set.folderSetName(),
                                       QLatin1String(MenuActionNames::kFolderGroupingCustomClicked),
                                       set.UUID(), isCurrent));
    }
    entries.append(MenuEntry::separator());
    entries.append(MenuEntry::item(QStringLiteral("Select Folder Fields"),
                                   QLatin1String(MenuActionNames::kShowEditFolderGrouping)));
    return entries;
}

QString folderSetButtonTitle(const FolderGrouping& grouping)
{
    return grouping.current ? grouping.current->folderSetName() : noFoldersTitle();
}

MenuSpec folderListEntries(int level, const QStringList& structure)
{
    // Levels count from 1, so with two keys in the structure level 2 reads index 1, while 0 and 3
    // yield no entries. The check also keeps at() within its bounds.
    if (level < 1 || level > structure.size())
        return {};
    const QString key = structure.at(level - 1);
    return {
        MenuEntry::item(QStringLiteral("Edit %1").arg(key),
                        QLatin1String(MenuActionNames::kEditFolderGroupingCustomClicked), key),
        MenuEntry::item(QStringLiteral("Manage %1 List").arg(key),
                        QLatin1String(MenuActionNames::kManageFolderGroupingCustomClicked), key),
    };
}

MenuSpec folderPanelMenu(const FolderMenuRow& row, const FolderGrouping& grouping,
                         const MenuSpec& folderSets, const QString& collectibleName)
{
    MenuSpec menu;
    if (row.kind == FolderMenuRow::Kind::Item) {
        menu.append(MenuEntry::item(QStringLiteral("Edit %1").arg(collectibleName),
                                    QLatin1String(MenuActionNames::kEditSelectedTreeItem)));
        menu.append(MenuEntry::item(QStringLiteral("Remove %1").arg(collectibleName),
                                    QLatin1String(MenuActionNames::kRemoveSelectedTreeItem)));
        menu.append(MenuEntry::separator());
    } else if (row.kind == FolderMenuRow::Kind::Folder && row.hasParentFolder) {
        const MenuSpec listItems = folderListEntries(row.folderLevel, grouping.structure);
        // A level outside the grouping yields no entries; the test keeps the menu from opening
        // with a bare separator.
        if (!listItems.isEmpty()) {
            menu.append(listItems);
            menu.append(MenuEntry::separator());
        }
    }
    // Added for every kind of row, so a click beside the rows still offers the folder sets.
    menu.append(MenuEntry::submenuOf(QStringLiteral("Folders"), folderSets));
    return menu;
}

FolderMenuRow folderMenuRowOf(const CBFolder* folder, int row)
{
    // The default row has kind None: the panel menu then holds just "Folders", and the list menu
    // keeps its standard items.
    if (!folder)
        return {};
    return FolderMenuRow::folder(folder->folderLevel(), folder->parentFolder() != nullptr, row);
}

// Items and empty space keep the standard items; a folder row with a parent trades them for its
// level's entries, except at row 0. An unknown row, -1, is not 0 and so counts as an ordinary
// folder row.
ListMenuFolderPlan listMenuFolderPlan(const FolderMenuRow& row, const QStringList& structure)
{
    ListMenuFolderPlan plan;
    const bool isFolder = row.kind == FolderMenuRow::Kind::Folder;
    // The root folder offers nothing to act on.
    if (isFolder && !row.hasParentFolder)
        plan.hideStandardItems = true;
    // The first row stands for the whole collection, not a value that could be edited.
    if (!isFolder || row.row == 0)
        return plan;
    plan.hideStandardItems = true;
    // May be empty when the level lies outside the structure; the standard items stay hidden even
    // then.
    plan.extraItems = folderListEntries(row.folderLevel, structure);
    return plan;
}

} // namespace cv::mainwindow
