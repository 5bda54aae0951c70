/*
 * Checks which toolbar items and context menu commands are enabled, hidden or ticked for a given
 * selection. Rows are first condensed into a SelectionSnapshot, and the rules look at that instead
 * of at the views. The context menu takes two snapshots, one of the view showing and one of the
 * list, because some commands follow the one and some the other. activeSelectionRows comes before
 * this step and picks the rows of the view showing from the layout, the segment and the selected
 * indexes.
 */
#include "mainwindow/covers/ToolbarItems.h"
#include "mainwindow/menus/ContextMenuValidation.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/menus/ToolbarValidation.h"

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

using namespace Qt::StringLiterals;
using document::SelectedRow;
using document::SelectionSnapshot;
namespace names = MenuActionNames;

// Without an id the row holds no value at all, which is not the same as an empty string: it counts
// as unlinked, so linking is offered instead of unlinking. The default status 2 is the one the
// cases below call "in the collection", and 1 is "wanted".
SelectedRow comic(const char* tavId = nullptr, int status = 2, bool lent = false)
{
    SelectedRow row = SelectedRow::item(
        tavId ? std::optional<QString>(QString::fromLatin1(tavId)) : std::nullopt, true, lent);
    row.collectionStatus = status;
    return row;
}

TEST(ToolbarValidation, EditingAndLendingItemsFollowTheSelection)
{
    struct Case {
        const char* name;
        QList<SelectedRow> rows;
        bool edit, remove, editMultiple, lend, giveBack;
    };
    // Editing and lending need exactly one comic, editing multiple needs several, and removing
    // takes either. Lending and returning exclude each other through the lent flag. A folder row
    // at the end switches all five off, although two comics are selected before it.
    const Case cases[] = {
        {"one comic", {comic()}, true, true, false, true, false},
        {"one lent comic", {comic(nullptr, 2, true)}, true, true, false, false, true},
        {"three comics", {comic(), comic(), comic()}, false, true, true, false, false},
        {"folder row last",
         {comic(), comic(), SelectedRow::folder()},
         false,
         false,
         false,
         false,
         false},
        {"nothing", {}, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SelectionSnapshot s = SelectionSnapshot::of(c.rows);
        EXPECT_EQ(toolbarItemEnabled(u"editItem"_s, s), c.edit);
        EXPECT_EQ(toolbarItemEnabled(u"removeItem"_s, s), c.remove);
        EXPECT_EQ(toolbarItemEnabled(QString(ToolbarItems::kEditMultiple), s), c.editMultiple);
        EXPECT_EQ(toolbarItemEnabled(u"loanItem"_s, s), c.lend);
        EXPECT_EQ(toolbarItemEnabled(u"returnItem"_s, s), c.giveBack);
        // Adding doesn't depend on the selection, so this holds for every case, the empty one
        // included.
        EXPECT_TRUE(toolbarItemEnabled(u"addManually"_s, s));
    }
}

TEST(ToolbarValidation, ThePaletteListsTheTwentyItemsInOrder)
{
    QStringList identifiers;
    for (const QLatin1String& identifier : ToolbarItems::allowedIdentifiers())
        identifiers.append(identifier);
    // Compares whole lists, so an added, missing or moved identifier fails the test.
    EXPECT_EQ(identifiers,
              (QStringList{u"addAutomatically"_s, u"addManually"_s,     u"removeItem"_s,
                           u"editItem"_s,         u"editMultiple"_s,    u"viewFolders"_s,
                           u"editList"_s,         u"TAVSkarp"_s,        u"quickSearch"_s,
                           u"sortFieldEditor"_s,  u"nimboraSync"_s,     u"cloudSyncStatus"_s,
                           u"myTAVCloud"_s,       u"flexibleSpace"_s,   u"separator"_s,
                           u"customizeToolbar"_s, u"loanManager"_s,     u"loanItem"_s,
                           u"returnItem"_s,       u"toolbarPrintItem"_s}));
}

// Enabled actions of the context menu for a selection; "!name" marks a hidden one.
QStringList shownState(const ContextMenuSelection& selection)
{
    // The order here is the order of the results, so the expected lists below must follow it.
    const char* actions[] = {names::kTableMenuEditItem,    names::kTableMenuEditMultipleItems,
                             names::kTableMenuUpdateItems, names::kReportErrorToOstrel,
                             names::kReportMissingMovie,   names::kTableMenuDuplicateItem,
                             names::kTableMenuRemoveItems, names::kTableMenuLinkItems,
                             names::kTableMenuUnlinkItems, names::kTableMenuFindCover,
                             names::kTableMenuMoveToWish,  names::kTableMenuMoveToCollection,
                             names::kTableMenuSelectAll,   names::kTableMenuUploadCover,
                             names::kEditSelectedTreeItem, names::kRemoveSelectedTreeItem};
    QStringList state;
    for (const char* action : actions) {
        const ContextMenuItemState item =
            contextMenuItemState(QString::fromLatin1(action), QString(), selection);
        // A command without a say on visibility has no value here and counts as visible. Hidden
        // commands are marked whether or not they are enabled. Those that are visible but disabled
        // are left out, so a missing name means "shown greyed".
        if (item.hidden.value_or(false))
            state.append(u"!"_s + QLatin1String(action));
        else if (item.enabled)
            state.append(QLatin1String(action));
    }
    return state;
}

// The cover flow flag goes only into the snapshot of the view showing; the list keeps its own.
ContextMenuSelection selectionOf(const QList<SelectedRow>& shown, const QList<SelectedRow>& list,
                                 bool coverFlow = false)
{
    ContextMenuSelection selection;
    selection.shown = SelectionSnapshot::of(shown, coverFlow);
    selection.list = SelectionSnapshot::of(list);
    return selection;
}

TEST(ContextMenuValidation, ItemsFollowTheActiveViewsSelection)
{
    // Layout 5 with the thumbnails showing: two covers selected there, one other comic in the
    // (hidden) list.
    const QList<SelectedRow> covers{comic("10", 1), comic("11", 2), comic("12", 2)};
    // Indexes 2 and 0 pick the comics with ids "12" and "10", whose statuses are 2 and 1. The list
    // holds one comic without an id, so the two selections lead to different results.
    const QList<SelectedRow> twoThumbnails =
        activeSelectionRows(true, 1, covers, {2, 0}, {}, {comic()});

    struct Case {
        const char* name;
        ContextMenuSelection selection;
        QStringList enabled;
    };
    // In the first case "edit multiple" follows the two thumbnails, while linking follows the
    // list: both thumbnails have ids, yet "link" is enabled because the list's comic has none. The
    // mixed statuses allow both moves, whereas a lone comic is offered just the move to the other
    // side. The two tree item commands appear in none of the lists, because folderRowShowsItem is
    // not set for these selections.
    const Case cases[] = {
        {"two thumbnails in layout 5",
         selectionOf(twoThumbnails, {comic()}),
         {u"tableMenuEditMultipleItems"_s, u"tableMenuUpdateItems"_s, u"!reportMissingMovie"_s,
          u"tableMenuRemoveItems"_s, u"tableMenuLinkItems"_s, u"tableMenuMoveToWish"_s,
          u"tableMenuMoveToCollection"_s, u"tableMenuSelectAll"_s}},
        {"one comic in the collection",
         selectionOf({comic("5", 2)}, {comic("5", 2)}),
         {u"tableMenuEditItem"_s, u"tableMenuUpdateItems"_s, u"reportErrorToOstrel"_s,
          u"!reportMissingMovie"_s, u"tableMenuDuplicateItem"_s, u"tableMenuRemoveItems"_s,
          u"tableMenuUnlinkItems"_s, u"tableMenuFindCover"_s, u"tableMenuMoveToWish"_s,
          u"tableMenuSelectAll"_s, u"tableMenuUploadCover"_s}},
        {"one wanted unlinked comic",
         selectionOf({comic(nullptr, 1)}, {comic(nullptr, 1)}),
         {u"tableMenuEditItem"_s, u"tableMenuUpdateItems"_s, u"!reportErrorToOstrel"_s,
          u"reportMissingMovie"_s, u"tableMenuDuplicateItem"_s, u"tableMenuRemoveItems"_s,
          u"tableMenuLinkItems"_s, u"tableMenuFindCover"_s, u"tableMenuMoveToCollection"_s,
          u"tableMenuSelectAll"_s, u"tableMenuUploadCover"_s}},
        {"comics never to be linked",
         selectionOf({comic("-999", 4), comic("-999", 3)}, {comic("-999", 4), comic("-999", 3)}),
         {u"tableMenuEditMultipleItems"_s, u"tableMenuUpdateItems"_s, u"!reportErrorToOstrel"_s,
          u"tableMenuRemoveItems"_s, u"tableMenuUnlinkItems"_s, u"tableMenuMoveToWish"_s,
          u"tableMenuMoveToCollection"_s, u"tableMenuSelectAll"_s}},
        {"folder row last",
         selectionOf({comic("5"), SelectedRow::folder()}, {comic("5"), SelectedRow::folder()}),
         {u"!reportErrorToOstrel"_s, u"!reportMissingMovie"_s, u"tableMenuSelectAll"_s}},
        {"cover flow showing",
         selectionOf({}, {}, true),
         {u"!reportErrorToOstrel"_s, u"!reportMissingMovie"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownState(c.selection), c.enabled);
    }
}

TEST(ContextMenuValidation, FolderPanelAndStatisticsItems)
{
    ContextMenuSelection selection;
    selection.statisticsKey = u"Series"_s;
    const QString tree = QString::fromLatin1(names::kEditSelectedTreeItem);
    const QString stats = QString::fromLatin1(names::kStatisticsFolderButtonDidClick);
    // Off until folderRowShowsItem is set further down; an empty selection is enough for both
    // checks.
    EXPECT_FALSE(contextMenuItemState(tree, {}, selection).enabled);
    // The second argument is the key the menu item stands for. It is ticked when it equals the
    // selection's statistics key.
    EXPECT_EQ(contextMenuItemState(stats, u"Series"_s, selection).checked, true);
    EXPECT_EQ(contextMenuItemState(stats, u"Genre"_s, selection).checked, false);
    selection.folderRowShowsItem = true;
    EXPECT_TRUE(contextMenuItemState(tree, {}, selection).enabled);
    // Commands without a rule stay enabled and keep their visibility.
    EXPECT_EQ(contextMenuItemState(u"noGrouping"_s, {}, selection), ContextMenuItemState{});
}

TEST(ContextMenuValidation, TheActiveSelectionComesFromTheViewShowing)
{
    // Three covers against four list rows, so the count alone tells which view was used. The
    // folder at cover index 2 makes the order of the picked rows visible through lastIsItem.
    const QList<SelectedRow> covers{comic("1"), comic("2"), SelectedRow::folder()};
    const QList<SelectedRow> list{comic("9"), comic("8"), comic("7"), comic("6")};
    struct Case {
        const char* name;
        bool twoPanels;
        int segment;
        QList<int> thumbnails, shelf;
        qsizetype count;
        bool lastIsItem;
    };
    // Segment 0 or a layout without two panels uses the list, whatever is selected among the
    // covers. Otherwise selected thumbnails win over the shelf: {1, 0} with shelf {2} gives two
    // rows, not three. Shelf {0, 2} ends on the folder, so the last row is no item. Of {1, 7, -1}
    // only index 1 exists among the three covers, which leaves one row.
    const Case cases[] = {
        {"list showing", true, 0, {0}, {}, 4, true},
        {"three-panel layout", false, 1, {0}, {}, 4, true},
        {"thumbnails", true, 1, {1, 0}, {2}, 2, true},
        {"shelf when no thumbnail is selected", true, 3, {}, {0, 2}, 2, false},
        {"indexes past the end are skipped", true, 2, {1, 7, -1}, {}, 1, true},
        {"nothing selected", true, 1, {}, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<SelectedRow> rows =
            activeSelectionRows(c.twoPanels, c.segment, covers, c.thumbnails, c.shelf, list);
        EXPECT_EQ(rows.size(), c.count);
        EXPECT_EQ(SelectionSnapshot::of(rows).lastIsItem, c.lastIsItem);
    }
}

} // namespace
} // namespace cv::mainwindow
