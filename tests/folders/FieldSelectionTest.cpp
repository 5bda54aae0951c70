/*
 * Drives CBFieldSelection, which edits named sets of fields of three kinds: table columns, sort
 * fields and folder levels. A typical test puts sets into an in-memory preference store, builds a
 * selection on it, moves fields or changes presets, calls commit() and reads the store back. The
 * sets must be stored before the selection is built, and edits stay inside the selection until
 * commit(). The fixture supplies a fresh store and registry for each test.
 */
#include "folders/CBFieldSelection.h"
#include "folders/FolderGroupSetStore.h"
#include "folders/SetPreferenceKeys.h"
#include "foundation/CBString.h"
#include "support/folders/MapPreferenceStore.h"
#include "support/folders/SetsRegistry.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace cv::folders::test;
using namespace Qt::StringLiterals;

namespace
{

using Table = CBFieldSelection::Table;
using Kind = CBTableColumnSet::Kind;

// The value under this key is a map whose keys are set UUIDs; the current-set key next to it holds
// just one such UUID.
const QString kSortSetsKey = QString(SetPreferenceKeys::kSortFieldSet);
const QString kCurrentSortSetKey = QString(SetPreferenceKeys::kCurrentSortFieldSet);
const QString kColumnSetsKey = QString(SetPreferenceKeys::kColumnsSet);
const QString kFolderKey = QString(SetPreferenceKeys::kFolderGroupSets);

// The defaults give an ascending column of width 0, so a test spells out only what it checks.
CBTableColumn column(const QString& key, bool ascending = true, float width = 0)
{
    CBTableColumn c = CBTableColumn::tableColumnWithKey(key, true, ascending);
    c.setWidth(width);
    return c;
}

// Type 1 is the table type of a selection without a postfix, and the type under which the tests
// read sort sets back. A set saved with another type would not match them.
CBTableColumnSet setOf(const QString& name, const QList<CBTableColumn>& columns,
                       Kind kind = Kind::SortFields)
{
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(kind);
    set.setColumnSetName(name);
    set.setColumnSetType(1);
    set.setColumns(columns);
    return set;
}

QStringList keysOf(const QList<CBTableColumn>& columns)
{
    QStringList keys;
    for (const CBTableColumn& c : columns)
        keys.append(c.columnKey());
    return keys;
}

class FieldSelection : public testing::Test
{
protected:
    // One user-defined field exists in every test, with the key UDFxUDFx1 and the text "Mood".
    // Sort sets list it by its key, folder sets by its text.
    FieldSelection() { registry.userFields->add(u"UDFxUDFx1"_s, u"Mood"_s); }

    // Stores sort-field sets as the main window would have; the first is made current.
    void storeSortSets(const QList<CBTableColumnSet>& sets)
    {
        // A failed save leaves only this helper, and the test goes on.
        for (const CBTableColumnSet& set : sets)
            ASSERT_TRUE(set.saveSetInDocument(prefs));
        // The list must not be empty, since first() needs an element.
        prefs.values.insert(kCurrentSortSetKey, sets.first().UUID());
        // Forgetting the writes made so far lets a test compare the list with exactly what the
        // selection itself wrote.
        prefs.writes.clear();
    }

    SetsRegistry registry;
    // commit() takes no store, so a selection works on the one it was built with, and that one has
    // to outlive it.
    MapPreferenceStore prefs;
};

} // namespace

TEST_F(FieldSelection, KeysFollowTheTypeAndPostfix)
{
    struct Case {
        int type;
        QString postfix;
        QString setKey;
        QString currentKey;
        int tableViewType;
    };
    // Without a postfix columns and sort fields end in _1, while folder sets have no ending and
    // their current set ends in _0. A postfix replaces the ending and, for columns and sort
    // fields, also sets the table type: "3" gives 3. Folder sets keep table type 1 even with
    // postfix "2".
    const Case cases[] = {
        {0, {}, u"kPreferencesColumnsSet_1"_s, u"kPreferencesCurrentColumnSet_1"_s, 1},
        {1, {}, u"kPreferencesSortFieldSet_1"_s, u"kPreferencesCurrentSortFieldSet_1"_s, 1},
        {2, {}, u"kPreferencesFolderGroupSets"_s, u"kPreferencesCurrentFolderSet_0"_s, 1},
        {0, u"3"_s, u"kPreferencesColumnsSet_3"_s, u"kPreferencesCurrentColumnSet_3"_s, 3},
        {1, u"2"_s, u"kPreferencesSortFieldSet_2"_s, u"kPreferencesCurrentSortFieldSet_2"_s, 2},
        {2, u"2"_s, u"kPreferencesFolderGroupSets_2"_s, u"kPreferencesCurrentFolderSet_2"_s, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.postfix.toStdString());
        const CBFieldSelection selection(c.type, c.postfix, prefs, &registry);
        EXPECT_EQ(selection.fieldSetPrefKey(), c.setKey);
        EXPECT_EQ(selection.selectedSetPrefKey(), c.currentKey);
        EXPECT_EQ(selection.tableViewType(), c.tableViewType);
        EXPECT_EQ(selection.showsSortOrder(), c.type == 1);
    }
}

TEST_F(FieldSelection, SortSetsWithNothingStoredStartWithDefaultThatOkStores)
{
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    ASSERT_EQ(selection.fieldSetCount(), 1);
    EXPECT_EQ(selection.fieldSetName(0), u"Default"_s);
    EXPECT_EQ(selection.currentSetIdx(), 0);
    EXPECT_EQ(selection.windowTitle(), u"Select Sort Fields - Default"_s);
    EXPECT_EQ(selection.presetsLabel(), u"Saved Sort Presets:"_s);
    EXPECT_EQ(selection.helpTag(), 56);
    // The "Default" set exists only in memory at this point; showing it must not write anything.
    EXPECT_TRUE(prefs.writes.isEmpty());

    ASSERT_TRUE(selection.commit());
    // Nothing was stored under this key before, so the UUID can only come from commit(). It has to
    // be the one key in the stored map, or the current set would name a set that does not exist.
    const QString uuid = prefs.values.value(kCurrentSortSetKey).toString();
    EXPECT_FALSE(uuid.isEmpty());
    EXPECT_EQ(prefs.values.value(kSortSetsKey).toMap().keys(), QStringList{uuid});
    const auto stored = CBTableColumnSet::sortFieldSetForType(1, prefs, &registry, uuid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->columnSetName(), u"Default"_s);
    EXPECT_EQ(stored->columnSetType(), 1);
    EXPECT_TRUE(stored->columns().isEmpty());
}

TEST_F(FieldSelection, MovesWithinTheChosenFieldsLandWhereTheDropIndicatorShowed)
{
    struct Case {
        int from;
        int dropAbove;
        QStringList order;
        int selectedRow;
    };
    // Both rows count in the list before the move. Going down, taking the field out shifts the
    // gap: row 0 dropped above row 3 lands at 3 - 1 = 2. Going up needs no such step, so row 3
    // dropped above row 1 lands at 1. A drop at -1 means the end, row 3 of four.
    const Case cases[] = {
        // Dragging the last of four onto the gap above row 1.
        {3, 1, {u"Series"_s, u"Publisher"_s, u"Issue"_s, u"Title"_s}, 1},
        // Dragging the first down above row 3.
        {0, 3, {u"Issue"_s, u"Title"_s, u"Series"_s, u"Publisher"_s}, 2},
        // Dropped below the last row: at the end.
        {1, -1, {u"Series"_s, u"Title"_s, u"Publisher"_s, u"Issue"_s}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " above " << c.dropAbove);
        // Each case has its own store, so the set saved by one case does not turn up as a second
        // preset in the next.
        MapPreferenceStore store;
        const CBTableColumnSet set = setOf(u"Four"_s, {column(u"Series"_s), column(u"Issue"_s),
                                                       column(u"Title"_s), column(u"Publisher"_s)});
        ASSERT_TRUE(set.saveSetInDocument(store));
        CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, store, &registry);

        const auto move =
            selection.moveField(Table::Selected, Table::Selected, c.from, c.dropAbove);
        ASSERT_TRUE(move);
        EXPECT_EQ(selection.selectedFields(), c.order);
        EXPECT_EQ(move->destinationRow, c.selectedRow);
    }
}

TEST_F(FieldSelection, ReorderedSortFieldsKeepTheirOwnDirectionAndWidth)
{
    // The two fields differ in both direction and width, so properties left behind at the old row
    // would show up after the swap.
    storeSortSets(
        {setOf(u"Reading"_s, {column(u"Series"_s, true, 120.7f), column(u"Issue"_s, false, 48)})});
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    ASSERT_TRUE(selection.moveField(Table::Selected, Table::Selected, 1, 0));
    EXPECT_EQ(selection.ascendingAt(0), false);
    EXPECT_EQ(selection.ascendingAt(1), true);
    ASSERT_TRUE(selection.commit());

    const auto stored = CBTableColumnSet::sortFieldSetForType(
        1, prefs, &registry, prefs.values.value(kCurrentSortSetKey).toString());
    ASSERT_TRUE(stored);
    // The keys are checked with a fatal assertion because the lines below index both columns.
    ASSERT_EQ(keysOf(stored->columns()), (QStringList{u"Issue"_s, u"Series"_s}));
    EXPECT_FALSE(stored->columns()[0].ascending());
    EXPECT_EQ(stored->columns()[0].width(), 48.0f);
    EXPECT_TRUE(stored->columns()[1].ascending());
    // The width was set as 120.7 and comes back as 120: the fraction is cut off, since rounding
    // would give 121.
    EXPECT_EQ(stored->columns()[1].width(), 120.0f);
}

TEST_F(FieldSelection, DirectionsBelongToSortSetsOnly)
{
    storeSortSets({setOf(u"Reading"_s, {column(u"Series"_s)})});
    CBFieldSelection sorts(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    EXPECT_TRUE(sorts.setAscendingAt(0, false));
    EXPECT_EQ(sorts.ascendingAt(0), false);
    // The set has one field, so row 1 is past the end and the change is refused.
    EXPECT_FALSE(sorts.setAscendingAt(1, false));

    CBFieldSelection columns(CBFieldSelection::ColumnSets, {}, prefs, &registry);
    // Row 0 is the row the sort set accepted above, so the refusal here comes from the kind of set
    // and not from the number.
    EXPECT_FALSE(columns.ascendingAt(0));
    EXPECT_FALSE(columns.setAscendingAt(0, true));
}

TEST_F(FieldSelection, FieldsMoveBetweenTheTables)
{
    storeSortSets({setOf(u"Reading"_s, {column(u"Series"_s), column(u"Issue"_s)})});
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    const QStringList available = selection.availableFields();
    EXPECT_FALSE(available.contains(u"Series"_s));
    EXPECT_TRUE(available.contains(u"Title"_s));
    EXPECT_TRUE(available.contains(u"UDFxUDFx1"_s));

    // The space bar on the available table appends the field and selects it there.
    const int titleRow = int(available.indexOf(u"Title"_s));
    const auto added = selection.moveSelectedField(Table::Available, titleRow);
    ASSERT_TRUE(added);
    EXPECT_EQ(selection.selectedFields(), (QStringList{u"Series"_s, u"Issue"_s, u"Title"_s}));
    EXPECT_EQ(added->destination, Table::Selected);
    EXPECT_EQ(added->destinationRow, 2);
    // The field has left the source table, and the row to select there is the one above it: taking
    // row 7 gives 6.
    EXPECT_EQ(added->sourceRow, titleRow - 1);
    // A field that was not in the set before starts out ascending.
    EXPECT_EQ(selection.ascendingAt(2), true);
    EXPECT_FALSE(selection.availableFields().contains(u"Title"_s));

    // Back to the available fields, which stay in order of their texts.
    const auto removed = selection.moveField(Table::Selected, Table::Available, 0, 0);
    ASSERT_TRUE(removed);
    EXPECT_EQ(selection.selectedFields(), (QStringList{u"Issue"_s, u"Title"_s}));
    EXPECT_EQ(selection.fieldAt(Table::Available, removed->destinationRow), u"Series"_s);
    // Taking the first row gives 0 and not -1, so the row above is used only where there is one.
    EXPECT_EQ(removed->sourceRow, 0);
    const QStringList keys = selection.availableFields();
    // Neighbours are compared by their texts and not their keys, so UDFxUDFx1 takes its place as
    // "Mood". Equal texts may stand next to each other.
    for (qsizetype i = 1; i < keys.size(); ++i) {
        EXPECT_LE(CBString::alphaNumericCompare(selection.fieldText(keys[i - 1]),
                                                selection.fieldText(keys[i])),
                  0)
            << keys[i].toStdString();
    }
    EXPECT_EQ(selection.fieldText(u"UDFxUDFx1"_s), u"Mood"_s);

    // Out of range: nothing moves.
    EXPECT_FALSE(selection.moveField(Table::Selected, Table::Available, 9, 0));
    EXPECT_FALSE(selection.moveSelectedField(Table::Selected, -1));
}

TEST_F(FieldSelection, DropsIntoTheAvailableTableComeOnlyFromTheChosenOne)
{
    EXPECT_TRUE(CBFieldSelection::acceptsDrop(Table::Available, Table::Selected));
    EXPECT_TRUE(CBFieldSelection::acceptsDrop(Table::Selected, Table::Selected));
    EXPECT_TRUE(CBFieldSelection::acceptsDrop(Table::Selected, Table::Available));
    // The available fields are kept in order of their texts, so rearranging them by hand would
    // have no effect.
    EXPECT_FALSE(CBFieldSelection::acceptsDrop(Table::Available, Table::Available));
}

TEST_F(FieldSelection, PresetsAreAddedCopiedRenamedAndRemoved)
{
    // "b reading" is stored first and so becomes current, yet sorts second. An index of 1 below
    // shows that the current set is found by its UUID and not by its place in storage.
    storeSortSets({setOf(u"b reading"_s, {column(u"Series"_s)}),
                   setOf(u"Archive"_s, {column(u"Issue"_s), column(u"Title"_s)})});
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    // Sorted by name without regard to case; the stored current set is shown.
    EXPECT_EQ(selection.fieldSetName(0), u"Archive"_s);
    EXPECT_EQ(selection.fieldSetName(1), u"b reading"_s);
    EXPECT_EQ(selection.currentSetIdx(), 1);

    // An edit of the chosen list is kept when another set becomes current.
    selection.moveSelectedField(Table::Available, 0);
    // The edited list is remembered so that the same fields can be expected after the switch away
    // and back, and again in the copy.
    const QStringList edited = selection.selectedFields();
    selection.addFieldSet();
    EXPECT_EQ(selection.currentSetIdx(), 2);
    EXPECT_EQ(selection.fieldSetName(2), u"New field set"_s);
    EXPECT_TRUE(selection.selectedFields().isEmpty());
    // Renaming acts on the current set, which is the one just added.
    EXPECT_TRUE(selection.renameFieldSet(u"Mine"_s));
    selection.selectFieldSet(1);
    EXPECT_EQ(selection.selectedFields(), edited);

    // A copy takes the set as last stored and becomes current.
    ASSERT_TRUE(selection.copyFieldSet());
    // The copy is appended: sorted by name it would come before "Mine", but it gets index 3.
    // Presets are thus not sorted again while they are edited.
    EXPECT_EQ(selection.fieldSetName(3), u"b reading copy"_s);
    // The copy includes the field added above although commit() has not run yet.
    EXPECT_EQ(selection.selectedFields(), edited);
    // A copy needs a UUID of its own, since sets are stored by UUID and a shared one would leave a
    // single entry for both.
    EXPECT_NE(selection.fieldSets()[3].UUID(), selection.fieldSets()[1].UUID());

    // Removing makes the set before it current and forgets the removed set's list.
    ASSERT_TRUE(selection.removeFieldSet());
    EXPECT_EQ(selection.fieldSetCount(), 3);
    // Removing index 3 makes index 2 current, which is "Mine".
    EXPECT_EQ(selection.currentSetIdx(), 2);
    EXPECT_EQ(selection.fieldSetName(2), u"Mine"_s);

    ASSERT_TRUE(selection.commit());
    const QVariantMap stored = prefs.values.value(kSortSetsKey).toMap();
    // Archive, b reading and Mine are stored; the copy was removed before commit() and never
    // reaches the store.
    EXPECT_EQ(stored.size(), 3);
    EXPECT_EQ(prefs.values.value(kCurrentSortSetKey), selection.fieldSets()[2].UUID());
}

TEST_F(FieldSelection, RemovingTheOnlySetLeavesNoneAndOkKeepsTheCurrentKey)
{
    storeSortSets({setOf(u"Only"_s, {column(u"Series"_s)})});
    // Taken before any edit, so the final check compares with the UUID of the set that is about to
    // be removed.
    const QVariant current = prefs.values.value(kCurrentSortSetKey);
    CBFieldSelection selection(CBFieldSelection::SortFieldSets, {}, prefs, &registry);
    ASSERT_TRUE(selection.removeFieldSet());
    // With no set left the index is -1, the title loses its " - name" part, and copying, renaming
    // and removing all report failure.
    EXPECT_EQ(selection.currentSetIdx(), -1);
    EXPECT_TRUE(selection.selectedFields().isEmpty());
    EXPECT_EQ(selection.windowTitle(), u"Select Sort Fields"_s);
    EXPECT_FALSE(selection.copyFieldSet());
    EXPECT_FALSE(selection.renameFieldSet(u"x"_s));
    EXPECT_FALSE(selection.removeFieldSet());

    ASSERT_TRUE(selection.commit());
    EXPECT_TRUE(prefs.values.value(kSortSetsKey).toMap().isEmpty());
    // There is no set to make current, so commit() writes the emptied map and leaves this key
    // alone. The list of writes proves that, as it would also show the same value being written
    // again.
    EXPECT_EQ(prefs.values.value(kCurrentSortSetKey), current);
    EXPECT_EQ(prefs.writes, QStringList{kSortSetsKey});
}

TEST_F(FieldSelection, FolderSetsAreEditedAsFieldsAndStoredBackAsLevels)
{
    CBFolderGroupSet byPublisher;
    byPublisher.setFolderSetName(u"By publisher"_s);
    byPublisher.setSelectedFolders({CBFolderGroup::folderGroupWithKey(u"Publisher"_s, &registry),
                                    CBFolderGroup::folderGroupWithKey(u"Series"_s, &registry)});
    QList<CBFolderGroupSet> sets{byPublisher};
    // The sets are stored through the folder store itself, so the selection has to read the format
    // that the rest of the folder code uses.
    ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, sets));

    CBFieldSelection selection(CBFieldSelection::FolderSets, {}, prefs, &registry);
    ASSERT_EQ(selection.fieldSetCount(), 1);
    EXPECT_EQ(selection.selectedFields(), (QStringList{u"Publisher"_s, u"Series"_s}));
    // Folder fields are listed by group name, so the user-defined field appears as "Mood" and not
    // under its key as in sort sets.
    EXPECT_TRUE(selection.availableFields().contains(u"Mood"_s));
    EXPECT_EQ(selection.windowTitle(), u"Select Folder Fields - By publisher"_s);
    const int mood = int(selection.availableFields().indexOf(u"Mood"_s));
    // Dropping above row 0 puts the field first, which makes it the outermost level.
    ASSERT_TRUE(selection.moveField(Table::Available, Table::Selected, mood, 0));
    ASSERT_TRUE(selection.commit());

    const auto current = FolderGroupSetStore::currentFolderGroupSet(prefs, &registry);
    ASSERT_TRUE(current);
    // An edited set keeps its UUID, so commit() updates the stored set and does not add a second
    // one.
    EXPECT_EQ(current->UUID(), sets.first().UUID());
    EXPECT_EQ(current->folderSetName(), u"By publisher"_s);
    EXPECT_EQ(current->folderStructure(), (QStringList{u"Mood"_s, u"Publisher"_s, u"Series"_s}));
    EXPECT_EQ(current->selectedFolders().first().groupName(), u"Mood"_s);
}

TEST_F(FieldSelection, CancelWritesNothingForAnyKindOfSet)
{
    // A level of a user-defined field that is not loaded yet must survive a cancelled dialog.
    registry.userFields->add(u"UDFxUDFx2"_s, u"Shelf"_s);
    CBFolderGroupSet shelved;
    shelved.setFolderSetName(u"Shelved"_s);
    shelved.setSelectedFolders({CBFolderGroup::folderGroupWithKey(u"UDFxUDFx2"_s, &registry),
                                CBFolderGroup::folderGroupWithKey(u"Series"_s, &registry)});
    QList<CBFolderGroupSet> folderSets{shelved};
    ASSERT_TRUE(FolderGroupSetStore::setFolderGroupSets(prefs, folderSets));
    ASSERT_TRUE(setOf(u"Reading"_s, {column(u"Series"_s)}).saveSetInDocument(prefs));
    ASSERT_TRUE(setOf(u"Wide"_s, {column(u"Title"_s)}, Kind::Columns).saveSetInDocument(prefs));
    registry.userFields->remove(u"UDFxUDFx2"_s);
    // The snapshot is taken once all three kinds of sets are stored, so later differences come
    // from the selections alone.
    const QVariantMap before = prefs.values;
    prefs.writes.clear();

    // Each selection goes through edits that change both its fields and its presets and is then
    // destroyed without commit(). A write from an editing step or from the destructor would be
    // caught below.
    for (int type : {0, 1, 2}) {
        SCOPED_TRACE(type);
        CBFieldSelection selection(type, {}, prefs, &registry);
        selection.moveSelectedField(Table::Available, 0);
        selection.moveField(Table::Selected, Table::Selected, 0, -1);
        selection.addFieldSet();
        selection.selectFieldSet(0);
        selection.removeFieldSet();
    }
    // The two checks complement each other: the list of writes catches a value written back
    // unchanged, and the comparison catches a change that left no entry in the list.
    EXPECT_TRUE(prefs.writes.isEmpty()) << prefs.writes.join(u", "_s).toStdString();
    EXPECT_EQ(prefs.values, before);
}
