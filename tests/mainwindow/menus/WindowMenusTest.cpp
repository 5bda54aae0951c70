/*
 * Runs WindowMenus on real Qt widgets and checks what its menus show, enable, tick and send. A
 * test changes the shared selection or hands WindowMenus new folder or statistics data, then reads
 * the actions back from a menu or from the registry. Enabled states and ticks are read after
 * openAndClose() or validate(), since they follow the selection as it stands at that moment.
 * Clicks reach the tests through handlers that are set in the registry under a command's name.
 */
#include "mainwindow/widgets/menus/WindowMenus.h"
#include "folders/SetPreferenceKeys.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/menus/MenuCommands.h"
#include "mainwindow/widgets/menus/ActionRegistry.h"
#include "mainwindow/widgets/menus/MenuFiller.h"
#include "support/folders/MapPreferenceStore.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

using namespace Qt::StringLiterals;
using document::SelectedRow;
using document::SelectionSnapshot;
namespace names = MenuActionNames;

// A menu's visible entries as the user sees them: "-" for a separator, "*" before a ticked item,
// "[x]" around a disabled one; the hidden title item of a pull-down is left out.
QStringList shown(const QMenu* menu)
{
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        QString text = action->isSeparator() ? u"-"_s : action->text();
        if (action->isChecked())
            text.prepend(u'*');
        // Runs after the tick is added, so a ticked item that is disabled reads "[*Name]" and not
        // "*[Name]".
        if (!action->isSeparator() && !action->isEnabled())
            text = u"["_s + text + u"]"_s;
        entries.append(text);
    }
    return entries;
}

// Opens `menu` as the user would and closes it again; validation runs on the way.
void openAndClose(QMenu* menu)
{
    // popup() returns at once, where exec() would hold the test until somebody closed the menu.
    menu->popup(QPoint(20, 20));
    QApplication::processEvents();
    menu->close();
    QApplication::processEvents();
}

// The members depend on each other in the order they are declared: the registry takes the window,
// and the menus take both.
class WindowMenusTest : public ::testing::Test
{
protected:
    WindowMenusTest()
    {
        // The source is asked anew each time and returns the selection of that moment, so a test
        // can change it without telling the menus.
        menus.setSelectionSource([this] { return selection; });
    }

    void select(const QList<SelectedRow>& rows)
    {
        // Both parts get the same rows, as if the list were also the view that the menu works on.
        selection.shown = SelectionSnapshot::of(rows);
        selection.list = selection.shown;
    }

    QWidget window;
    ActionRegistry registry{&window};
    WindowMenus menus{registry, &window};
    ContextMenuSelection selection;
};

SelectedRow comicWithId(const char* tavId)
{
    SelectedRow row = SelectedRow::item(QString::fromLatin1(tavId));
    row.collectionStatus = 2;
    return row;
}

TEST_F(WindowMenusTest, ContextMenuItemsFollowTheSelection)
{
    QAction* edit = registry.find(QString::fromLatin1(names::kTableMenuEditItem));
    QAction* editMultiple = registry.find(QString::fromLatin1(names::kTableMenuEditMultipleItems));
    QAction* report = registry.find(QString::fromLatin1(names::kReportErrorToOstrel));
    QAction* link = registry.find(QString::fromLatin1(names::kTableMenuLinkItems));
    QAction* unlink = registry.find(QString::fromLatin1(names::kTableMenuUnlinkItems));
    // Stops the test here if a command name is not registered, since the lines below use the
    // pointers unchecked.
    ASSERT_TRUE(edit && editMultiple && report && link && unlink);

    // One comic: the single edit is offered and the multiple one is not. Linking is off while
    // unlinking is on.
    select({comicWithId("77")});
    openAndClose(menus.tableMenu());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(editMultiple->isEnabled());
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(link->isEnabled());
    EXPECT_TRUE(unlink->isEnabled());

    // Two comics swap the two edit items, and the report item is now hidden instead of disabled.
    // Unlinking stays possible with the id "-999".
    select({comicWithId("-999"), comicWithId("-999")});
    openAndClose(menus.tableMenu());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(editMultiple->isEnabled());
    EXPECT_FALSE(report->isVisible());
    EXPECT_FALSE(link->isEnabled());
    EXPECT_TRUE(unlink->isEnabled());

    // A folder among the rows rules out both edit items, although two rows are selected.
    select({comicWithId("77"), SelectedRow::folder()});
    openAndClose(menus.tableMenu());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(editMultiple->isEnabled());
    EXPECT_FALSE(report->isVisible());
}

TEST_F(WindowMenusTest, FolderRowsOfTheListOfferTheirPickListInstead)
{
    menus.updateCustomFoldersListMenu(FolderMenuRow::folder(1, true, 3), {u"Series"_s});
    EXPECT_EQ(shown(menus.tableMenu()), (QStringList{u"Edit Series"_s, u"Manage Series List"_s}));
    // The manage item carries the field's name as its data, so one command can serve the pick list
    // of different fields.
    const QAction* manage = menus.tableMenu()->actions().last();
    EXPECT_EQ(manage->data().toString(), u"Series"_s);
    EXPECT_EQ(ActionRegistry::nameOf(manage),
              QLatin1String(names::kManageFolderGroupingCustomClicked));

    // Back on a comic: the standard items return and the folder's items go.
    menus.updateCustomFoldersListMenu(FolderMenuRow::item(2), {u"Series"_s});
    const QStringList items = shown(menus.tableMenu());
    // shown() skips hidden actions, so a standard item that stayed hidden after the switch would
    // make this count too small.
    EXPECT_EQ(items.size(), tableMenuCommands().size());
    EXPECT_FALSE(items.contains(u"Edit Series"_s));
}

TEST_F(WindowMenusTest, NoFolderSetsAndTheNoFoldersClick)
{
    menus.updateCustomFoldersMenu({}, {}, {}, u"Comic"_s);
    // The two separators stand next to each other because the sets belong between them and there
    // are none here.
    const QStringList expected{u"*No Folders"_s, u"-"_s, u"-"_s, u"Select Folder Fields"_s};
    EXPECT_EQ(shown(menus.folderGroupingButton()->menu()), expected);
    EXPECT_EQ(shown(menus.foldersMenu()), expected);
    // The panel's menu does not hold the entries directly: with no folder row given, its one item
    // opens them as a submenu.
    const QList<QAction*> panel = menus.treeFoldersMenu()->actions();
    ASSERT_EQ(panel.size(), 1);
    ASSERT_NE(panel.first()->menu(), nullptr);
    EXPECT_EQ(panel.first()->text(), u"Folders"_s);
    EXPECT_EQ(shown(panel.first()->menu()), expected);
    EXPECT_EQ(menus.folderGroupingButton()->text(), u"No Folders"_s);
    ASSERT_NE(menus.mainMenuCustomItem(), nullptr);
    EXPECT_EQ(menus.mainMenuCustomItem()->text(), u"Select Folder Fields"_s);
    // The pull-down keeps its title item through rebuilds.
    menus.updateCustomFoldersMenu({}, {}, {}, u"Comic"_s);
    // The four visible entries and the hidden title make 5. A rebuild that lost the title would
    // give 4, one that added it again 6.
    EXPECT_EQ(menus.folderGroupingButton()->menu()->actions().size(), 5);

    folders::test::MapPreferenceStore preferences;
    bool folderPanelShown = true;
    MenuCommandHooks hooks;
    hooks.autoShowFolders = [&](bool show) { folderPanelShown = show; };
    MenuCommands commands(preferences, 0, hooks);
    registry.setHandler(QString::fromLatin1(names::kNoGrouping),
                        [&](QAction*) { commands.noGrouping(); });
    menus.foldersMenu()->actions().first()->trigger();
    // The key is built from the same 0 that was passed to MenuCommands, and the choice is stored
    // as the text "0".
    EXPECT_EQ(preferences.values.value(SetPreferenceKeys::currentFolderSetKey(0)),
              QVariant(u"0"_s));
    EXPECT_FALSE(folderPanelShown);
}

TEST_F(WindowMenusTest, ASetItemSendsItsIdentity)
{
    CBFolderGroupSet set;
    set.setFolderSetName(u"By Series"_s);
    set.setUUID(u"S-1"_s);
    set.setSelectedFolders({CBFolderGroup()});
    menus.updateCustomFoldersMenu({set}, {}, FolderMenuRow::item(), u"Comic"_s);
    // Compares just the first three entries, which come from the item row and the noun "Comic";
    // what follows them is left open.
    EXPECT_EQ(shown(menus.treeFoldersMenu()).mid(0, 3),
              (QStringList{u"Edit Comic"_s, u"Remove Comic"_s, u"-"_s}));

    QString chosen;
    registry.setHandler(QString::fromLatin1(names::kFolderGroupingCustomClicked),
                        [&](QAction* sender) { chosen = sender->data().toString(); });
    const QList<QAction*> items = menus.folderGroupingButton()->menu()->actions();
    // One set makes six actions: the hidden title at 0, "No Folders" at 1, a separator at 2, the
    // set at 3, then a separator and the field selection.
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.at(3)->text(), u"By Series"_s);
    items.at(3)->trigger();
    // The item shows the set's name but sends its UUID, so a handler does not depend on the title.
    EXPECT_EQ(chosen, u"S-1"_s);
}

TEST_F(WindowMenusTest, StatisticsItemsTickTheChartedField)
{
    StatisticsMenu statistics;
    MenuEntry series =
        MenuEntry::item(u"Series"_s, QString::fromLatin1(names::kStatisticsFolderButtonDidClick));
    MenuEntry genre = series;
    genre.title = u"Genre"_s;
    // The tag is the position in the key list: 1 leads to "dfGenre" below.
    genre.tag = 1;
    statistics.categories = {MenuEntry::submenuOf(u"Main"_s, {series, genre})};
    statistics.keys = {u"dfSeries"_s, u"dfGenre"_s};
    menus.updateStatisticsMenu(statistics);
    EXPECT_EQ(menus.statsMenuItemKeys(), statistics.keys);

    // The charted field is given by its title here, not by its key "dfGenre", and validate() ticks
    // the item with that title.
    selection.statisticsKey = u"Genre"_s;
    menus.validate();
    // Position 0 is the pull-down's hidden title item, so the first category is at 1.
    const QMenu* main = menus.statisticsFolderButton()->menu()->actions().at(1)->menu();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(shown(main), (QStringList{u"Series"_s, u"*Genre"_s}));
    EXPECT_EQ(menus.statisticsKeyFor(main->actions().at(1)), u"dfGenre"_s);

    // An item made before a rebuild that shortened the keys charts its title.
    QMenu earlier;
    // Filled outside WindowMenus, so this action survives the rebuild below. Its tag 1 then points
    // past a key list of one entry, and the title "Genre" is used instead.
    fillMenu(&earlier, {genre}, registry);
    statistics.keys = {u"dfSeries"_s};
    statistics.categories = {};
    menus.updateStatisticsMenu(statistics);
    EXPECT_EQ(menus.statisticsKeyFor(earlier.actions().first()), u"Genre"_s);
}

} // namespace
} // namespace cv::mainwindow
