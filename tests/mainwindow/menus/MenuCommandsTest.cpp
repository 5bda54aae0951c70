/*
 * Runs the menu commands against a preference store held in memory and a set of hooks that write
 * down each call. A test builds the commands from both, clicks, and then compares the stored
 * values and the list of calls, so the order of the window's work is checked as well as its
 * content. The number given to the commands becomes the suffix of the folder preference keys. The
 * last test stands apart and checks which pick list a folder key opens.
 */
#include "mainwindow/menus/MenuCommands.h"
#include "folders/SetPreferenceKeys.h"
#include "registry/CBComicApplicationDelegate.h"
#include "support/folders/MapPreferenceStore.h"

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

using namespace Qt::StringLiterals;

// Records the window's work in the order it is asked for.
class MenuCommandsTest : public ::testing::Test
{
protected:
    // The hooks capture the fixture by pointer, so the commands built from them must not outlive
    // the test.
    MenuCommandHooks hooks()
    {
        MenuCommandHooks h;
        // Makes a hook that appends its name when it is called. Only the pointer to the text is
        // captured, which works because string literals live as long as the program.
        const auto note = [this](const char* step) {
            return [this, step] { calls.append(QString::fromLatin1(step)); };
        };
        h.markCoverImagesForReload = note("reloadCovers");
        h.removeDocumentPreference = [this](const QString& key) {
            calls.append(u"remove "_s + key);
        };
        h.saveLayout = note("saveLayout");
        h.autoShowFolders = [this](bool show) {
            calls.append(show ? u"showFolders"_s : u"hideFolders"_s);
        };
        h.reloadOutlineView = note("reloadOutline");
        h.folderGroupingSwitched = note("switched");
        h.rebuildFolderSetMenus = note("folderMenus");
        h.rebuildColumns = note("columns");
        h.rebuildColumnSetMenu = note("columnMenu");
        h.sortFieldDidChange = note("sort");
        h.rebuildSortSetMenu = note("sortMenu");
        h.updateCollectionView = note("covers");
        h.runFolderSetEditor = note("editor");
        // Reads the member when it is called, not when the hooks are made, so a test can change
        // the answer after building its commands. The call itself is not recorded.
        h.currentFolderSetUuid = [this] { return currentAfterEditor; };
        return h;
    }

    folders::test::MapPreferenceStore preferences;
    QStringList calls;
    QString currentAfterEditor;
};

TEST_F(MenuCommandsTest, NoFoldersStoresZeroAndHidesThePanel)
{
    MenuCommands commands(preferences, 0, hooks());
    commands.noGrouping();
    // "No folders" is stored as the text "0", not as a number and not by removing the key. The
    // "_0" at the end of the key comes from the constructor argument.
    EXPECT_EQ(preferences.values.value(u"kPreferencesCurrentFolderSet_0"_s), QVariant(u"0"_s));
    EXPECT_EQ(calls, (QStringList{u"remove kPreferencesOutlineSelectedFolder_0"_s,
                                  u"remove kPreferencesOutlineExpandedFolders_0"_s, u"saveLayout"_s,
                                  u"hideFolders"_s, u"reloadOutline"_s}));
}

TEST_F(MenuCommandsTest, ChoosingASetStoresItShowsThePanelAndForgetsTheOldFolders)
{
    MenuCommands commands(preferences, 2, hooks());
    commands.folderGroupingCustomClicked(u"UUID-B"_s);
    EXPECT_EQ(preferences.values.value(u"kPreferencesCurrentFolderSet_2"_s), QVariant(u"UUID-B"_s));
    // The first two steps happen for any click, as the click without a set below shows. The second
    // cover reload belongs to the change itself. The remembered folders are removed before the
    // outline reloads, so it can't restore a selection from the old grouping.
    EXPECT_EQ(calls, (QStringList{u"switched"_s, u"reloadCovers"_s, u"reloadCovers"_s,
                                  u"remove kPreferencesOutlineSelectedFolder_2"_s,
                                  u"remove kPreferencesOutlineExpandedFolders_2"_s, u"saveLayout"_s,
                                  u"showFolders"_s, u"reloadOutline"_s, u"folderMenus"_s}));

    // An item without a set only notes the switch.
    calls.clear();
    // With both logs emptied, the checks below see the second click alone. The value stored by the
    // first click stays in the store.
    preferences.writes.clear();
    commands.folderGroupingCustomClicked(QVariant());
    EXPECT_EQ(calls, (QStringList{u"switched"_s, u"reloadCovers"_s}));
    EXPECT_TRUE(preferences.writes.isEmpty());
}

TEST_F(MenuCommandsTest, TheFolderSetEditorReappliesTheCurrentSet)
{
    MenuCommands commands(preferences, 0, hooks());
    commands.showEditFolderGrouping();
    // No set is current after the editor closes, so the menus are rebuilt and nothing is applied
    // or stored.
    EXPECT_EQ(calls, (QStringList{u"editor"_s, u"folderMenus"_s}));

    calls.clear();
    currentAfterEditor = u"C"_s;
    commands.showEditFolderGrouping();
    // Only the start of the list is compared exactly. The outline reload and the stored UUID then
    // show that set "C" went through the same steps as a chosen set.
    EXPECT_EQ(calls.mid(0, 2), (QStringList{u"editor"_s, u"folderMenus"_s}));
    EXPECT_TRUE(calls.contains(u"reloadOutline"_s));
    EXPECT_EQ(preferences.values.value(u"kPreferencesCurrentFolderSet_0"_s), QVariant(u"C"_s));
}

TEST_F(MenuCommandsTest, ColumnAndSortSetClicks)
{
    MenuCommands commands(preferences, 0, hooks());
    commands.columnSetClicked(QVariant());
    commands.sortColumnSetClicked(QVariant());
    // The two clicks without a set ask for a single cover reload between them and store nothing.
    EXPECT_EQ(calls, QStringList{u"reloadCovers"_s});
    EXPECT_TRUE(preferences.writes.isEmpty());

    calls.clear();
    commands.columnSetClicked(u"COL"_s);
    commands.sortColumnSetClicked(u"SORT"_s);
    EXPECT_EQ(preferences.values.value(QString(SetPreferenceKeys::kCurrentColumnSet)),
              QVariant(u"COL"_s));
    EXPECT_EQ(preferences.values.value(QString(SetPreferenceKeys::kCurrentSortFieldSet)),
              QVariant(u"SORT"_s));
    // The columns are rebuilt before their menu, and the sort change is reported before the sort
    // menu is rebuilt.
    EXPECT_EQ(calls, (QStringList{u"columns"_s, u"columnMenu"_s, u"reloadCovers"_s, u"sort"_s,
                                  u"sortMenu"_s, u"covers"_s}));
}

TEST_F(MenuCommandsTest, EmptyHooksAreSkipped)
{
    // None of the hooks holds a callable here, so the commands must test each one before calling
    // it. The editor then has no current UUID to apply again, which is why "X" from the click
    // before it is still stored at the end.
    MenuCommands commands(preferences, 0, {});
    commands.noGrouping();
    commands.folderGroupingCustomClicked(u"X"_s);
    commands.showEditFolderGrouping();
    EXPECT_EQ(preferences.values.value(u"kPreferencesCurrentFolderSet_0"_s), QVariant(u"X"_s));
}

TEST(PickListTargets, FolderKeysOpenTheirListOrThemselves)
{
    CBComicApplicationDelegate registry;
    registry.init();
    struct Case {
        const char* key;
        const char* manage;
        const char* edit;
    };
    // A field can have different targets: Writer manages its own list but is edited as part of
    // dfCredits. Series gives dfSeries both ways, and a name the registry doesn't know comes back
    // unchanged.
    const Case cases[] = {
        {"Series", "dfSeries", "dfSeries"},
        {"Writer", "dfWriter", "dfCredits"},
        {"No Such Field", "No Such Field", "No Such Field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(pickListToManage(registry, QLatin1String(c.key)), QLatin1String(c.manage));
        EXPECT_EQ(pickListToEdit(registry, QLatin1String(c.key)), QLatin1String(c.edit));
    }
}

} // namespace
} // namespace cv::mainwindow
