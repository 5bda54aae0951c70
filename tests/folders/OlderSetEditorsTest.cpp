/*
 * Drives the column, sort and folder group editors against a preference store held in memory, and
 * checks the sets they store, the set they select and the calls they make on their hosts. The
 * column and sort editors first get the key of the current choice, then windowDidLoad reads sets
 * and selection from the store. Edits stay inside an editor until commitWindow,
 * applyFieldSelection or okButtonClicked writes them. Two fakes take the place of the main list
 * and the folder panel and log their calls in order.
 */
#include "folders/CBFolderEditController.h"
#include "folders/CBSortFieldWindowController.h"
#include "folders/CBTableColumnEditor.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetEditorHosts.h"
#include "folders/SetPreferenceKeys.h"
#include "support/folders/MapPreferenceStore.h"
#include "support/folders/SetsRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

using Kind = CBTableColumnSet::Kind;
using Ending = CBTableColumnEditor::Ending;

// Column sets and sort sets have separate keys, which lets a test check that an editor wrote its
// own kind and left the other alone.
const QString kOlderColumnsKey = QString(SetPreferenceKeys::kColumnsSet);
const QString kCurrentColumnKey = QString(SetPreferenceKeys::kCurrentColumnSet);
const QString kOlderSortKey = QString(SetPreferenceKeys::kSortFieldSet);
const QString kOlderCurrentSortKey = QString(SetPreferenceKeys::kCurrentSortFieldSet);

// Builds a set without storing it; a test that needs it in the store calls saveSetInDocument
// itself. The one ascending flag applies to each column.
CBTableColumnSet setOf(const QString& name, const QStringList& keys, Kind kind = Kind::Columns,
                       bool ascending = true)
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(kind);
    set.setColumnSetName(name);
    // The sort editor test looks its set up again with sortFieldSetForType(1, ...), so the two
    // numbers have to agree.
    set.setColumnSetType(1);
    QList<CBTableColumn> columns;
    for (const QString& key : keys)
        columns.append(CBTableColumn::tableColumnWithKey(key, true, ascending));
    set.setColumns(columns);
    return set;
}

QStringList columnKeysOf(const QList<CBTableColumn>& columns)
{
    QStringList keys;
    for (const CBTableColumn& c : columns)
        keys.append(c.columnKey());
    return keys;
}

// The main list as the renumbering sees it: comics by series, in the list's present order, each
// with its index number. Re-sorting reads the stored current sort set, as the main window does.
class FakeMainList : public MainListIndexing
{
public:
    // Both arguments are kept by reference and must outlive the list.
    FakeMainList(const PreferenceStore& prefs, const CBApplicationDelegate& registry)
        : m_prefs(prefs)
        , m_registry(registry)
    {
    }

    // Only remembers where counting starts; the items keep their numbers until
    // renumberTopLevelItems runs.
    void setCurrentIndexNumber(qint64 number) override { m_next = number; }
    void sortFieldDidChange() override
    {
        // Read from the store on each call, so a choice written just before the call already
        // counts.
        const auto set = CBTableColumnSet::setsInDocument(Kind::SortFields, m_prefs, &m_registry);
        const QString current =
            m_prefs.applicationPreferenceForKey(kOlderCurrentSortKey).toString();
        for (const CBTableColumnSet& s : set) {
            // Skipping a set without columns also keeps first() below from running on an empty
            // list. If no set matches, the order stays as it is, but the call is still logged.
            if (s.UUID() != current || s.columns().isEmpty())
                continue;
            const bool ascending = s.columns().first().ascending();
            // Descending order swaps the operands instead of negating the result, which keeps the
            // comparison strict as std::stable_sort requires. Items of the same series keep their
            // relative order either way.
            std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
                return ascending ? a.first < b.first : b.first < a.first;
            });
        }
        calls.append(u"sort"_s);
    }
    void renumberTopLevelItems(bool renewLastEditDate) override
    {
        // Numbers follow the list's present order: starting from 1, three items get 1, 2 and 3,
        // and m_next is left at 4.
        for (auto& item : items)
            item.second = m_next++;
        // The flag changes nothing in the items; it goes into the log so that OK and Apply can be
        // told apart.
        calls.append(renewLastEditDate ? u"renumber+dates"_s : u"renumber"_s);
    }
    bool saveContext() override
    {
        calls.append(u"save"_s);
        return true;
    }

    QList<std::pair<QString, qint64>> items;
    QStringList calls;

private:
    const PreferenceStore& m_prefs;
    const CBApplicationDelegate& m_registry;
    qint64 m_next = 0;
};

// Logs all calls in one list, so their order can be checked as well as the UUID handed to
// changeFolderGrouping.
class FakeFolderPanel : public FolderPanelHost
{
public:
    void saveDocument() override { calls.append(u"save"_s); }
    void changeFolderGrouping(const QString& uuid) override { calls.append(u"group "_s + uuid); }
    void updateCustomFoldersMenu() override { calls.append(u"menus"_s); }

    QStringList calls;
};

// GoogleTest builds a new fixture for each test, so sets stored by one test do not reach the next.
class OlderSetEditors : public testing::Test
{
protected:
    SetsRegistry registry;
    MapPreferenceStore prefs;
};

} // namespace

// The set count goes from 1 to 2 by adding and to 3 by duplicating, then back to 1 by two
// removals; a third removal is refused.
TEST_F(OlderSetEditors, ColumnEditorStartsWithDefaultAndRemovingStopsAtOneSet)
{
    CBTableColumnEditor editor(prefs, &registry);
    editor.setCurrentSetPreferencePrefix(kCurrentColumnKey);
    editor.windowDidLoad();
    ASSERT_EQ(editor.setCount(), 1);
    EXPECT_EQ(editor.columnSets().first().columnSetName(), u"Default"_s);
    EXPECT_TRUE(editor.columnSets().first().columnsBuilt());
    // No choice is stored, so nothing is selected although a set exists.
    EXPECT_EQ(editor.selectedSetIndex(), -1);
    EXPECT_FALSE(editor.removeButtonEnabled());

    // With the set selected, the refusal that follows comes from it being the last one and not
    // from a missing selection.
    editor.selectSet(0);
    EXPECT_FALSE(editor.removeColumnSet());
    editor.addColumnSet();
    EXPECT_EQ(editor.columnSets().last().columnSetName(), u"New field set"_s);
    EXPECT_EQ(editor.selectedSetIndex(), 1);
    EXPECT_TRUE(editor.removeButtonEnabled());
    ASSERT_TRUE(editor.duplicateColumnSet());
    EXPECT_EQ(editor.columnSets().last().columnSetName(), u"New field set copy"_s);
    // Two removals in a row without selectSet between them: a set has to remain selected after the
    // first.
    EXPECT_TRUE(editor.removeColumnSet());
    EXPECT_TRUE(editor.removeColumnSet());
    EXPECT_EQ(editor.setCount(), 1);
    EXPECT_FALSE(editor.removeButtonEnabled());
    EXPECT_FALSE(editor.removeColumnSet());
    EXPECT_EQ(editor.setCount(), 1);
    // Even the Default set made at loading exists only in the editor so far.
    EXPECT_TRUE(prefs.writes.isEmpty());
}

// A choice that matches nothing must not fall back to the first set, and asking for the selected
// fields must then give an empty list.
TEST_F(OlderSetEditors, AStoredChoiceThatMatchesNoSetSelectsNothing)
{
    ASSERT_TRUE(setOf(u"Wide"_s, {u"Series"_s}).saveSetInDocument(prefs));
    prefs.values.insert(kCurrentColumnKey, u"no-such-set"_s);
    CBTableColumnEditor editor(prefs, &registry);
    editor.setCurrentSetPreferencePrefix(kCurrentColumnKey);
    editor.windowDidLoad();
    EXPECT_EQ(editor.setCount(), 1);
    EXPECT_EQ(editor.selectedSetIndex(), -1);
    EXPECT_TRUE(editor.selectedFields().isEmpty());
}

TEST_F(OlderSetEditors, DraggedFieldsLandAboveTheDropRow)
{
    struct Case {
        int dragged;
        int row;
        QStringList order;
    };
    // Drop rows count in the list as it was before the move. For {0, 3}, taking out Series shifts
    // Publisher from row 3 to 2, and Series goes in there, above it. Row 4 lies past the last
    // field and means the end.
    const Case cases[] = {
        {2, 0, {u"Title"_s, u"Series"_s, u"Issue"_s, u"Publisher"_s}},
        {0, 3, {u"Issue"_s, u"Title"_s, u"Series"_s, u"Publisher"_s}},
        {1, 4, {u"Series"_s, u"Title"_s, u"Publisher"_s, u"Issue"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragged << " onto " << c.row);
        // A store for each case keeps the sets of earlier cases out, so the saved set is the only
        // one and has index 0.
        MapPreferenceStore store;
        const CBTableColumnSet set =
            setOf(u"Four"_s, {u"Series"_s, u"Issue"_s, u"Title"_s, u"Publisher"_s});
        ASSERT_TRUE(set.saveSetInDocument(store));
        store.values.insert(kCurrentColumnKey, set.UUID());
        CBTableColumnEditor editor(store, &registry);
        editor.setCurrentSetPreferencePrefix(kCurrentColumnKey);
        editor.windowDidLoad();
        ASSERT_EQ(editor.selectedSetIndex(), 0);
        // Several rows dragged: the last of them moves.
        ASSERT_TRUE(editor.reorderSelectedFields({3, c.dragged}, c.row));
        EXPECT_EQ(columnKeysOf(editor.selectedFields()), c.order);
    }
}

TEST_F(OlderSetEditors, OkAndApplyStoreTheSetsAndTheChoice)
{
    const CBTableColumnSet wide = setOf(u"Wide"_s, {u"Series"_s, u"Issue"_s});
    ASSERT_TRUE(wide.saveSetInDocument(prefs));
    // Both passes share one store: Apply loads what OK saved and has to replace that choice with
    // its own new set.
    for (const bool apply : {false, true}) {
        SCOPED_TRACE(apply ? "Apply" : "OK");
        CBTableColumnEditor editor(prefs, &registry);
        editor.setCurrentSetPreferencePrefix(kCurrentColumnKey);
        editor.windowDidLoad();
        editor.addColumnSet();
        // A column set has its UUID before it is stored, so it can be read here and looked for
        // afterwards. Adding also selects the set, which makes it the stored choice.
        const QString added = editor.columnSets().last().UUID();
        const Ending ending = apply ? editor.applyFieldSelection() : editor.commitWindow();
        EXPECT_EQ(ending, apply ? Ending::Close : Ending::Commit);
        EXPECT_EQ(prefs.values.value(kCurrentColumnKey), added);
        EXPECT_TRUE(prefs.values.value(kOlderColumnsKey).toMap().contains(added));
        EXPECT_TRUE(prefs.values.value(kOlderColumnsKey).toMap().contains(wide.UUID()));
        EXPECT_FALSE(prefs.values.contains(kOlderSortKey));
    }
}

// Zeta is saved first and is the current choice, yet the editor lists Alpha before it. Selection
// has to follow the UUID to index 1 rather than stay at a position.
TEST_F(OlderSetEditors, SortEditorKeepsItsSetsSortedAndWritesSortSets)
{
    const CBTableColumnSet later = setOf(u"Zeta"_s, {u"Series"_s}, Kind::SortFields);
    const CBTableColumnSet earlier = setOf(u"Alpha"_s, {u"Issue"_s}, Kind::SortFields);
    ASSERT_TRUE(later.saveSetInDocument(prefs));
    ASSERT_TRUE(earlier.saveSetInDocument(prefs));
    prefs.values.insert(kOlderCurrentSortKey, later.UUID());

    CBSortFieldWindowController editor(prefs, &registry);
    editor.setCurrentSetPreferencePrefix(kOlderCurrentSortKey);
    editor.windowDidLoad();
    ASSERT_EQ(editor.setCount(), 2);
    EXPECT_EQ(editor.columnSets()[0].columnSetName(), u"Alpha"_s);
    EXPECT_EQ(editor.selectedSetIndex(), 1);
    EXPECT_EQ(editor.windowTitle(), u"Sort Field Selection"_s);
    // Row 0 is a field of the selected set, so this turns Zeta's Series to descending.
    ASSERT_TRUE(editor.setAscendingAt(0, false));
    EXPECT_EQ(editor.commitWindow(), Ending::Commit);

    const auto stored = CBTableColumnSet::sortFieldSetForType(1, prefs, &registry, later.UUID());
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->columns().first().ascending());
    EXPECT_FALSE(prefs.values.contains(kOlderColumnsKey));
}

// OK keeps the order Cable, Atom, Blade and numbers it 1 to 3. Apply sorts by series first, so
// Atom gets 1, and it also asks for new edit dates.
TEST_F(OlderSetEditors, OkNumbersInTheListOrderApplyReSortsFirst)
{
    struct Case {
        bool apply;
        QList<std::pair<QString, qint64>> numbered;
        QStringList calls;
    };
    const Case cases[] = {
        {false, {{u"Cable"_s, 1}, {u"Atom"_s, 2}, {u"Blade"_s, 3}}, {u"renumber"_s, u"save"_s}},
        {true,
         {{u"Atom"_s, 1}, {u"Blade"_s, 2}, {u"Cable"_s, 3}},
         {u"sort"_s, u"renumber+dates"_s, u"save"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apply ? "Apply" : "OK");
        MapPreferenceStore store;
        ASSERT_TRUE(
            setOf(u"By series"_s, {u"Series"_s}, Kind::SortFields).saveSetInDocument(store));
        FakeMainList list(store, registry);
        // The names are out of order and the numbers start at 7, so neither sorting nor
        // renumbering can be left out unnoticed.
        list.items = {{u"Cable"_s, 7}, {u"Atom"_s, 8}, {u"Blade"_s, 9}};

        CBSortFieldWindowController editor(store, &registry);
        editor.setCurrentSetPreferencePrefix(kOlderCurrentSortKey);
        // Handing over a list is what turns this into the index sequence window, as the title
        // shows. The editor gets a plain pointer, and the list is declared first so that it
        // outlives the editor.
        editor.setOrderIndexes(&list);
        editor.windowDidLoad();
        EXPECT_EQ(editor.windowTitle(), u"Sort Field Selection for Index Sequence"_s);
        // The list was sorted by nothing yet; the set is chosen in the window.
        editor.selectSet(0);
        const Ending ending = c.apply ? editor.applyFieldSelection() : editor.commitWindow();
        EXPECT_EQ(ending, c.apply ? Ending::Close : Ending::Commit);
        EXPECT_EQ(list.items, c.numbered);
        EXPECT_EQ(list.calls, c.calls);
        // Apply has to store this before it asks for the sort: FakeMainList finds its set through
        // this key and would otherwise leave Cable in front.
        EXPECT_EQ(store.values.value(kOlderCurrentSortKey), editor.columnSets().first().UUID());
    }
}

// The tree type, the third constructor argument, appears as the suffix of the key: 2 gives
// kPreferencesFolderGroupSets_2.
TEST_F(OlderSetEditors, FolderEditorOfTreeTypeTwoReadsAndWritesItsOwnKey)
{
    const QString key = u"kPreferencesFolderGroupSets_2"_s;
    CBFolderGroupSet byGenre;
    byGenre.setFolderSetName(u"By genre"_s);
    byGenre.setSelectedFolders({CBFolderGroup::folderGroupWithKey(u"Genre"_s, &registry)});
    QList<CBFolderGroupSet> sets{byGenre};
    ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSetsUnderKey(prefs, sets, key));
    // Forgets the write made by the setup, so that the check after OK sees only the editor's own.
    prefs.writes.clear();

    FakeFolderPanel panel;
    CBFolderEditController editor(prefs, &registry, 2, &panel);
    EXPECT_EQ(editor.folderSetsKey(), key);
    editor.windowDidLoad();
    ASSERT_EQ(editor.setCount(), 1);
    EXPECT_EQ(editor.groupSets().first().folderSetName(), u"By genre"_s);
    editor.duplicateSets({0});
    ASSERT_EQ(editor.setCount(), 2);
    EXPECT_EQ(editor.groupSets()[1].folderSetName(), u"By genre copy"_s);
    // Unlike a column set, a copied folder set has no UUID until it is stored.
    EXPECT_TRUE(editor.groupSets()[1].UUID().isEmpty());
    editor.selectSet(1);

    ASSERT_TRUE(editor.okButtonClicked());
    // Both sets go out in a single write, and the choice is not written to the store; it reaches
    // the panel instead.
    EXPECT_EQ(prefs.writes, QStringList{key});
    const QList<CBFolderGroupSet> stored =
        FolderGroupSetStore::folderGroupSetsUnderKey(prefs, &registry, key);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_FALSE(stored[1].UUID().isEmpty());
    EXPECT_NE(stored[1].UUID(), stored[0].UUID());
    // The group call carries the UUID given while storing, so storing must come before it. No menu
    // update is in the log yet; that follows when the window closes.
    EXPECT_EQ(panel.calls, (QStringList{u"save"_s, u"group "_s + stored[1].UUID()}));
    editor.windowWillClose();
    EXPECT_EQ(panel.calls.last(), u"menus"_s);
}

TEST_F(OlderSetEditors, FolderEditorWithoutSetsStartsWithAnEmptyOne)
{
    // Created before windowDidLoad, because the message checked below is logged during loading.
    DebugLog log;
    // The panel may be null as long as the test only loads and edits.
    CBFolderEditController editor(prefs, &registry, 0, nullptr);
    editor.windowDidLoad();
    ASSERT_EQ(editor.setCount(), 1);
    EXPECT_EQ(editor.groupSets().first().folderSetName(), u"New Group"_s);
    EXPECT_TRUE(editor.selectedFields().isEmpty());
    EXPECT_FALSE(editor.removeSet());
    EXPECT_TRUE(log.text().contains(u"No groupsets, adding a new one."_s));
    // The starting group is kept in the editor and not stored by loading alone.
    EXPECT_TRUE(prefs.writes.isEmpty());
}

TEST_F(OlderSetEditors, FolderEditorDropsMoveFieldsIntoOutOfAndWithinTheLevels)
{
    using Table = CBFolderEditController::Table;
    CBFolderEditController editor(prefs, &registry, 0, nullptr);
    editor.windowDidLoad();
    // Looked up anew for each move, since taking a field out can shift the rows after it. The
    // result is -1 for a field no longer on offer, which the checks below use too.
    const auto row = [&](const QString& key) { return int(editor.availableFields().indexOf(key)); };
    // Stops here if the field is missing, before -1 could be passed on as a source row.
    ASSERT_GE(row(u"Publisher"_s), 0);
    // The last two arguments are the source row and the drop row, and -1 is accepted as a drop
    // row. Series at 0 then goes above Publisher, and Genre at 1 between the two.
    ASSERT_TRUE(editor.moveField(Table::Available, Table::Selected, row(u"Publisher"_s), -1));
    ASSERT_TRUE(editor.moveField(Table::Available, Table::Selected, row(u"Series"_s), 0));
    ASSERT_TRUE(editor.moveField(Table::Available, Table::Selected, row(u"Genre"_s), 1));
    EXPECT_EQ(editor.groupSets().first().folderStructure(),
              (QStringList{u"Series"_s, u"Genre"_s, u"Publisher"_s}));
    EXPECT_EQ(row(u"Genre"_s), -1);

    // Within the levels: the first dropped above row 3 ends last.
    ASSERT_TRUE(editor.moveField(Table::Selected, Table::Selected, 0, 3));
    EXPECT_EQ(editor.groupSets().first().folderStructure(),
              (QStringList{u"Genre"_s, u"Publisher"_s, u"Series"_s}));

    // Back out: the field is free again.
    ASSERT_TRUE(editor.moveField(Table::Selected, Table::Available, 1, 0));
    EXPECT_EQ(editor.groupSets().first().folderStructure(), (QStringList{u"Genre"_s, u"Series"_s}));
    EXPECT_GE(row(u"Publisher"_s), 0);

    // The available fields cannot be rearranged among themselves.
    EXPECT_FALSE(editor.moveField(Table::Available, Table::Available, 0, 1));
    // Only two levels are left, so source row 5 does not exist and the move is refused.
    EXPECT_FALSE(editor.moveField(Table::Selected, Table::Available, 5, 0));
    EXPECT_TRUE(prefs.writes.isEmpty());
}
