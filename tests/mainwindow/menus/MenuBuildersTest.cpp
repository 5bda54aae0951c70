/*
 * Builds menus from small hand-made sets, fields and selections and compares the resulting entries
 * with literal lists of titles, ticks, actions and represented values. The helpers at the top make
 * stored sets with known UUIDs, because the current set is recognised by UUID and not by name. The
 * folder tests feed the entries for the stored sets into the folder panel's menu as a submenu, and
 * a separate plan says what a folder row hides and adds in the item list. The statistics tests
 * need a registry that has finished its setup and a source of user-defined fields before the menu
 * is built. A click there is resolved through the item's tag, which indexes a key list kept beside
 * the menu.
 */
#include "folders/CBFolderGroup.h"
#include "folders/CBFolderGroupSet.h"
#include "folders/CBTableColumnSet.h"
#include "mainwindow/menus/FolderSetMenus.h"
#include "mainwindow/menus/MenuActionNames.h"
#include "mainwindow/menus/SetMenus.h"
#include "mainwindow/menus/StatisticsMenu.h"
#include "registry/CBComicApplicationDelegate.h"
#include "registry/UserDefinedFieldSource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

using namespace Qt::StringLiterals;

// Adds one default group for each key; the text of the keys is not used, only their number. The
// real level keys are given separately as the second member of FolderGrouping. An empty list makes
// a set without levels, which the menu leaves out.
CBFolderGroupSet folderSet(const QString& name, const QString& uuid, const QStringList& keys)
{
    CBFolderGroupSet set;
    set.setFolderSetName(name);
    set.setUUID(uuid);
    QList<CBFolderGroup> groups;
    for (qsizetype i = 0; i < keys.size(); ++i)
        groups.append(CBFolderGroup());
    set.setSelectedFolders(groups);
    return set;
}

// The UUID is set by hand so that a test can name the current set by a known value. Kind matters
// for the sort menu, whose sets are made as SortFields.
CBTableColumnSet columnSet(const QString& name, const QString& uuid,
                           CBTableColumnSet::Kind kind = CBTableColumnSet::Kind::Columns)
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(kind);
    set.setColumnSetName(name);
    set.setUUID(uuid);
    return set;
}

// Looks at the top level only and does not go into submenus. Comparing the result with a
// one-element list therefore proves both that the right entry is ticked and that no other one is.
QStringList checkedTitles(const MenuSpec& spec)
{
    QStringList titles;
    for (const MenuEntry& entry : spec) {
        if (entry.checked)
            titles.append(entry.title);
    }
    return titles;
}

TEST(FolderSetMenus, WithoutSetsOffersNoFoldersTickedBetweenTwoSeparators)
{
    const FolderGrouping none;
    const MenuSpec entries = folderSetEntries({}, none);
    EXPECT_EQ(menuTitles(entries),
              (QStringList{u"No Folders"_s, u"-"_s, u"-"_s, u"Select Folder Fields"_s}));
    EXPECT_EQ(checkedTitles(entries), QStringList{u"No Folders"_s});
    EXPECT_EQ(entries.first().action, QLatin1String(MenuActionNames::kNoGrouping));
    EXPECT_EQ(entries.last().action, QLatin1String(MenuActionNames::kShowEditFolderGrouping));
    EXPECT_EQ(folderSetButtonTitle(none), u"No Folders"_s);

    // The folder panel's menu holds the same entries under "Folders".
    const MenuSpec panel = folderPanelMenu({}, none, entries, u"Comic"_s);
    // Stops the test here if the size is wrong, because first() needs a list that is not empty.
    ASSERT_EQ(panel.size(), 1);
    EXPECT_EQ(panel.first().title, u"Folders"_s);
    EXPECT_EQ(panel.first().submenu, entries);
}

TEST(FolderSetMenus, ListsSetsWithLevelsInStoredOrderAndTicksTheFirstCurrentOne)
{
    const CBFolderGroupSet byPublisher = folderSet(u"Publisher"_s, u"A"_s, {u"Publisher"_s});
    const CBFolderGroupSet empty = folderSet(u"Nothing"_s, u"E"_s, {});
    const CBFolderGroupSet bySeries = folderSet(u"Series"_s, u"B"_s, {u"Series"_s, u"Format"_s});
    // Shares UUID "B" with the set before it, so both match the current grouping. Just the first
    // match may be ticked.
    const CBFolderGroupSet sameIdentity = folderSet(u"Series copy"_s, u"B"_s, {u"Series"_s});
    const FolderGrouping grouping{bySeries, {u"Series"_s, u"Format"_s}};

    const MenuSpec entries =
        folderSetEntries({byPublisher, empty, bySeries, sameIdentity}, grouping);
    EXPECT_EQ(menuTitles(entries),
              (QStringList{u"No Folders"_s, u"-"_s, u"Publisher"_s, u"Series"_s, u"Series copy"_s,
                           u"-"_s, u"Select Folder Fields"_s}));
    EXPECT_EQ(checkedTitles(entries), QStringList{u"Series"_s});
    // Index 3 is the Series entry: "No Folders" is 0, the separator 1 and Publisher 2. The set
    // without levels takes no index. The entry carries the UUID, which is what tells two sets with
    // the same name apart.
    EXPECT_EQ(entries.at(3).represented.toString(), u"B"_s);
    EXPECT_EQ(folderSetButtonTitle(grouping), u"Series"_s);
}

TEST(FolderSetMenus, FolderPanelOffersWhatTheSelectedRowAllows)
{
    // Two levels, counted from 1: level 1 is Series and level 2 is Format. Levels 0 and 3 in the
    // cases below lie just outside this range.
    const FolderGrouping grouping{folderSet(u"S"_s, u"B"_s, {u"Series"_s, u"Format"_s}),
                                  {u"Series"_s, u"Format"_s}};
    const MenuSpec sets = folderSetEntries({}, grouping);
    struct Case {
        const char* name;
        FolderMenuRow row;
        QStringList titles;
    };
    // An item row gets commands titled with the item name passed in, here "Comic". A folder row
    // gets commands titled with the key of its level, so level 2 gives "Edit Format". Every other
    // row leaves "Folders" alone, without a leading separator.
    const Case cases[] = {
        {"item", FolderMenuRow::item(), {u"Edit Comic"_s, u"Remove Comic"_s, u"-"_s, u"Folders"_s}},
        {"second level",
         FolderMenuRow::folder(2),
         {u"Edit Format"_s, u"Manage Format List"_s, u"-"_s, u"Folders"_s}},
        {"level beyond the grouping", FolderMenuRow::folder(3), {u"Folders"_s}},
        {"level 0", FolderMenuRow::folder(0), {u"Folders"_s}},
        {"root folder", FolderMenuRow::folder(1, false), {u"Folders"_s}},
        {"nothing selected", FolderMenuRow{}, {u"Folders"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MenuSpec menu = folderPanelMenu(c.row, grouping, sets, u"Comic"_s);
        EXPECT_EQ(menuTitles(menu), c.titles);
    }
    const MenuSpec level2 = folderPanelMenu(FolderMenuRow::folder(2), grouping, sets, u"Comic"_s);
    // The entry carries the key of the level, so the command can work out its target without
    // reading the title.
    EXPECT_EQ(level2.at(0).represented.toString(), u"Format"_s);
    EXPECT_EQ(level2.at(1).action,
              QLatin1String(MenuActionNames::kManageFolderGroupingCustomClicked));
}

TEST(FolderSetMenus, ItemListMenuForFolderRows)
{
    const QStringList structure{u"Series"_s};
    struct Case {
        const char* name;
        FolderMenuRow row;
        bool hidden;
        QStringList extra;
    };
    // The last argument of folder() is the row's position in the list. With position 2, level 1 of
    // a one-level structure hides the standard items and adds the two for Series. Position 0
    // leaves the menu as it is, unless the row is the root folder, which hides everything even
    // there. Level 2 lies outside the structure, so the standard items go and nothing replaces
    // them.
    const Case cases[] = {
        {"item row", FolderMenuRow::item(3), false, {}},
        {"folder row",
         FolderMenuRow::folder(1, true, 2),
         true,
         {u"Edit Series"_s, u"Manage Series List"_s}},
        {"first row adds nothing", FolderMenuRow::folder(1, true, 0), false, {}},
        {"root folder hides all", FolderMenuRow::folder(0, false, 0), true, {}},
        {"level outside the grouping", FolderMenuRow::folder(2, true, 4), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListMenuFolderPlan plan = listMenuFolderPlan(c.row, structure);
        EXPECT_EQ(plan.hideStandardItems, c.hidden);
        EXPECT_EQ(menuTitles(plan.extraItems), c.extra);
    }
}

// Sorting goes by character code and not by alphabet: "B" and "C" come before "a" because capitals
// have the lower codes. The tick follows the UUID through the sort, so set "2" is second in the
// input and third in the menu.
TEST(SetMenus, SortSetsAreSortedByNameAndColumnSetsKeepTheirOrder)
{
    using Kind = CBTableColumnSet::Kind;
    const QList<CBTableColumnSet> sorts{columnSet(u"B"_s, u"1"_s, Kind::SortFields),
                                        columnSet(u"a"_s, u"2"_s, Kind::SortFields),
                                        columnSet(u"C"_s, u"3"_s, Kind::SortFields)};
    const MenuSpec sortMenu = sortSetEntries(sorts, u"2"_s);
    EXPECT_EQ(menuTitles(sortMenu),
              (QStringList{u"B"_s, u"C"_s, u"a"_s, u"-"_s, u"Choose Sort Fields..."_s}));
    EXPECT_EQ(checkedTitles(sortMenu), QStringList{u"a"_s});
    EXPECT_EQ(sortMenu.last().action, QLatin1String(MenuActionNames::kShowSortFieldEditor));

    const QList<CBTableColumnSet> columns{columnSet(u"Wide"_s, u"9"_s),
                                          columnSet(QString(), u"4"_s)};
    const MenuSpec columnMenu = columnSetEntries(columns, u"4"_s);
    EXPECT_EQ(menuTitles(columnMenu),
              (QStringList{u"Wide"_s, QString(), u"-"_s, u"Choose Columns..."_s}));
    // A list holding one null string differs from an empty list, so this proves that the set
    // without a name still has an entry and is ticked.
    EXPECT_EQ(checkedTitles(columnMenu), QStringList{QString()});
    EXPECT_EQ(columnMenu.first().represented.toString(), u"9"_s);
}

TEST(SetMenus, AButtonIsTitledWithTheCurrentSetsName)
{
    // The fallback title is used in three cases: the current set has no name, no set is current,
    // or the UUID matches no stored set.
    const QList<CBTableColumnSet> sets{columnSet(u"Wide"_s, u"9"_s), columnSet(QString(), u"4"_s)};
    const struct {
        const char* name;
        QString current;
        QString title;
    } cases[] = {
        {"current set", u"9"_s, u"Wide"_s},
        {"current set without a name", u"4"_s, u"Columns"_s},
        {"no current set", QString(), u"Columns"_s},
        {"current set no longer stored", u"7"_s, u"Columns"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(setButtonTitle(sets, c.current, u"Columns"_s), c.title);
    }
}

// The user-defined fields of an open database, as a fixed list.
class FixedFields : public UserDefinedFieldSource
{
public:
    explicit FixedFields(std::vector<UserDefinedFieldRows> fields)
        : m_fields(std::move(fields))
    {
    }
    std::optional<UserDefinedFieldRows> findByMetaKey(const QString& metaKey) const override
    {
        // Returns the first match, so a key that occurs twice would give the earlier field.
        for (const auto& field : m_fields) {
            if (field.metaKey == metaKey)
                return field;
        }
        return std::nullopt;
    }
    // Finds nothing for any name, so the "Mood" entry expected in the statistics menu can't come
    // from a lookup by name.
    std::optional<UserDefinedFieldRows> findByFieldName(const QString&) const override
    {
        return std::nullopt;
    }
    std::vector<UserDefinedFieldRows> fields() const override { return m_fields; }

private:
    std::vector<UserDefinedFieldRows> m_fields;
};

// Keeps the registry's support folder inside a temporary directory, so the test does not depend on
// files in the user's own folder.
class ComicRegistry : public CBComicApplicationDelegate
{
public:
    explicit ComicRegistry(QString folder)
        : m_folder(std::move(folder))
    {
        // Both calls are made here because supportFolder() is virtual: by now m_folder is set and
        // the override is in effect. Called from the base constructor, the base version would run
        // instead.
        init();
        awakeFromNib();
    }

protected:
    QString supportFolder() const override { return m_folder; }

private:
    QString m_folder;
};

// Returns a pointer into the given menu, valid only while that menu lives unchanged, or null when
// no title matches. The first match wins.
const MenuEntry* findItem(const MenuSpec& spec, const QString& title)
{
    for (const MenuEntry& entry : spec) {
        if (entry.title == title)
            return &entry;
    }
    return nullptr;
}

TEST(StatisticsMenu, GroupsFieldsByCategoryUnderTheirCurrentLabels)
{
    // Declared before the registry, so it is destroyed after it and the folder exists for the
    // registry's whole life.
    QTemporaryDir support;
    ComicRegistry registry(support.path());
    UserDefinedFieldRows mood;
    mood.metaKey = u"UDFxUDFx2"_s;
    mood.fieldName = u"Mood"_s;
    mood.fieldType = 1;
    mood.folder.displayName = u"UDFxUDFx2"_s;
    mood.folder.metadataKey = u"UDFxUDFx2"_s;
    mood.folder.categoryName = u"User Defined"_s;
    // The local shared pointer also keeps the source alive for the raw pointer given to
    // statisticsMenu below.
    const auto fields = std::make_shared<FixedFields>(std::vector{mood});
    registry.setUserDefinedFieldSource(fields);
    // The user renamed the genre field.
    registry.setFieldNameMetadataForKey(u"119"_s, u"Kind"_s);

    const StatisticsMenu menu = statisticsMenu(registry, fields.get());
    EXPECT_EQ(menuTitles(menu.categories),
              (QStringList{u"Main"_s, u"Personal"_s, u"Creators"_s, u"User Defined"_s}));

    const MenuSpec& main = menu.categories.at(0).submenu;
    EXPECT_NE(findItem(main, u"Kind"_s), nullptr);
    EXPECT_EQ(findItem(main, u"Genre"_s), nullptr);
    ASSERT_NE(findItem(main, u"Series"_s), nullptr);
    EXPECT_NE(findItem(menu.categories.at(2).submenu, u"Writer"_s), nullptr);
    EXPECT_EQ(menuTitles(menu.categories.at(3).submenu), QStringList{u"Mood"_s});

    // Every item's tag is the index of its key.
    for (const MenuEntry& category : menu.categories) {
        for (const MenuEntry& item : category.submenu) {
            // The tag is used as an index with at() further down, so it must be smaller than the
            // number of keys.
            ASSERT_LT(item.tag, menu.keys.size());
            EXPECT_EQ(item.action, QLatin1String(MenuActionNames::kStatisticsFolderButtonDidClick));
        }
    }
    // Renaming changes the label but not the key: "Kind" still leads to dfGenre. A user-defined
    // field is charted by its meta key, although its entry shows "Mood".
    EXPECT_EQ(menu.keys.at(findItem(main, u"Kind"_s)->tag), u"dfGenre"_s);
    EXPECT_EQ(menu.keys.at(menu.categories.at(3).submenu.first().tag), u"UDFxUDFx2"_s);
}

TEST(StatisticsMenu, AClickChartsTheKeyAtItsTagElseItsTitle)
{
    const QStringList keys{u"dfSeries"_s, QString(), u"dfGenre"_s};
    struct Case {
        int tag;
        const char* expected;
    };
    // Tags 0 and 2 find a key. Tag 1 hits the empty one, 3 is the first index past the end, and -1
    // and 99 are also out of range, so these fall back to the title.
    const Case cases[] = {{0, "dfSeries"}, {2, "dfGenre"}, {1, "Title"},
                          {3, "Title"},    {-1, "Title"},  {99, "Title"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(statisticsKeyForClick(keys, c.tag, u"Title"_s), QLatin1String(c.expected));
    }
}

} // namespace
} // namespace cv::mainwindow
