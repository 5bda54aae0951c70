// The pick-list manager's lists, search and panel edits over a real database.

#include "PickListFixture.h"

#include "document/DocumentUndoStack.h"
#include "document/UserDefaults.h"

#include <QSignalSpy>

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;
using PickListManager = PickListFixture;

// Four spellings of a list key lead to two lists: a field's name, or a user-defined list's meta
// key, each with and without the "df" prefix. Both spellings have to give the same values, title
// and count.
TEST_F(PickListManager, EveryKindOfListKeyOpensTheSameList)
{
    value(u"Publisher"_s, u"Alpha"_s);
    value(u"Publisher"_s, u"Beta"_s);
    const QString metaKey = addUserDefinedList(u"Mood"_s);
    // The values of user-defined lists share one entity, so FieldMetaKey is what ties a value to
    // its list. Without it Calm and Grim could not be told from the values of another list.
    for (const QString& name : {u"Calm"_s, u"Grim"_s}) {
        model::CBItem* item = value(u"UserDefinedLookupItem"_s, name);
        item->setValueForKey(u"FieldMetaKey", model::Value(metaKey));
    }
    // A value of another user-defined list stays out.
    value(u"UserDefinedLookupItem"_s, u"Other"_s)
        ->setValueForKey(u"FieldMetaKey", model::Value(u"UDFxUDFxzzzzzzzzzz"_s));

    struct Case {
        QString key;
        QStringList values;
        QString title;
    };
    const std::vector<Case> cases = {
        {u"Publisher"_s, {u"Alpha"_s, u"Beta"_s}, u"List: Publisher"_s},
        {u"dfPublisher"_s, {u"Alpha"_s, u"Beta"_s}, u"List: Publisher"_s},
        {metaKey, {u"Calm"_s, u"Grim"_s}, u"List: Mood"_s},
        {u"df"_s + metaKey, {u"Calm"_s, u"Grim"_s}, u"List: Mood"_s},
    };
    for (const Case& c : cases) {
        auto& controller = openManager(c.key);
        EXPECT_EQ(shown(), c.values) << c.key.toStdString();
        EXPECT_EQ(controller.title(), c.title) << c.key.toStdString();
        EXPECT_EQ(controller.countText(), u"2 items"_s) << c.key.toStdString();
    }
}

TEST_F(PickListManager, AFirstOpeningShowsTheFirstListByNameAndStoresIt)
{
    // With no stored key the manager has to choose a list by itself, and lastList() then reports
    // the choice.
    harness.defaults.remove(u"kPreferencesLastOpenedEditLookup"_s);
    auto& controller = makeManager();
    controller.open();
    EXPECT_EQ(controller.lastList(), u"Age"_s);
    EXPECT_EQ(controller.listLabel(), u"Age List"_s);
}

TEST_F(PickListManager, AListThatNoLongerResolvesLeavesTheTableEmptyUntilOneIsChosen)
{
    value(u"Genre"_s, u"Horror"_s);
    // The stored key has the form of a meta key but belongs to no list made here. Opening must not
    // fall back on another list: the table and lastList() stay empty until selectFieldFromKey()
    // names a list that resolves.
    harness.defaults.setValue(u"kPreferencesLastOpenedEditLookup"_s, u"UDFxUDFxgonegonego"_s);
    auto& controller = makeManager();
    controller.open();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(controller.lastList(), QString());
    controller.selectFieldFromKey(u"Genre"_s);
    EXPECT_EQ(shown(), QStringList{u"Horror"_s});
}

TEST_F(PickListManager, SearchRunsOnceATenthOfASecondAfterTheLastKey)
{
    for (const QString& name : {u"Snowman"_s, u"MANGA"_s, u"Alpha"_s})
        value(u"Genre"_s, name);
    auto& controller = openManager(u"Genre"_s);
    QSignalSpy resets(&controller.table(), &QAbstractItemModel::modelReset);
    // The keys come at 0, 60 and 120 ms, and the clock stands at 180 after the loop. Each key
    // starts the 100 ms wait again, so the search is due at 220. A wait that was not restarted
    // would have ended at 100 and reset the table already.
    for (const QString& typed : {u"m"_s, u"ma"_s, u"man"_s}) {
        controller.setCurrentSearchString(typed);
        harness.scheduler.advance(std::chrono::milliseconds(60));
    }
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(shown().size(), 3);
    // These 40 ms reach the due time of 220. One reset shows that three keys led to a single
    // search, for "man", which is found inside a name and whatever its case: in MANGA and in
    // Snowman.
    harness.scheduler.advance(std::chrono::milliseconds(40));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(shown(), (QStringList{u"MANGA"_s, u"Snowman"_s}));
    // An empty search goes through the same wait before the three values are back.
    controller.setCurrentSearchString(QString());
    harness.scheduler.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(shown().size(), 3);
}

TEST_F(PickListManager, AStoredSortKeyTheClassLacksFallsBackToSortName)
{
    for (const QString& name : {u"b"_s, u"A"_s, u"c"_s})
        value(u"Genre"_s, name);
    harness.defaults.setValue(u"kPreferencesLastOpenedEditLookupSortKey"_s, u"Alias"_s);
    // False stands for descending order, but it was stored together with a key that is not used
    // here. The fallback drops both: the table is sorted by SortName and ascending.
    harness.defaults.setValue(u"kPreferencesLastOpenedEditLookupSortKeyOrder"_s, false);
    openManager(u"Genre"_s);
    EXPECT_EQ(manager->table().sortKey(), u"SortName"_s);
    EXPECT_EQ(shown(), (QStringList{u"A"_s, u"b"_s, u"c"_s}));
}

TEST_F(PickListManager, DraggedListsLeaveTheFavouritesWhenTheWindowCloses)
{
    document->preferences().setApplicationPreference(QVariant(QStringList{u"Genre"_s, u"Age"_s}),
                                                     u"kPreferencesLookupListFavorites"_s);
    auto& controller = openManager(u"Genre"_s);
    EXPECT_EQ(controller.mainFields(), (QStringList{u"Age"_s, u"Genre"_s}));
    // The favourites are shown sorted by name and not as stored, so row 1 is Genre. Row 7 lies
    // past the end of the two rows and has to be skipped.
    controller.moveLists(true, {1, 7});
    EXPECT_EQ(controller.mainFields(), QStringList{u"Age"_s});
    EXPECT_TRUE(controller.otherFields().contains(u"Genre"_s));
    // Closing stores the numbers by their index, so the 100 at index 1 is found under
    // lookuplistcolumn_1. It also writes the favourites, which is why the preference is read after
    // it. A manager opened anew must still show Genre among the other lists.
    controller.close({20, 100, 120});
    EXPECT_EQ(document->preferences()
                  .applicationPreferenceForKey(u"kPreferencesLookupListFavorites"_s)
                  .toStringList(),
              QStringList{u"Age"_s});
    EXPECT_EQ(harness.defaults.intValue(u"lookuplistcolumn_1"_s), 100);
    auto& again = openManager(u"Genre"_s);
    EXPECT_TRUE(again.otherFields().contains(u"Genre"_s));
}

TEST_F(PickListManager, OpeningOnANameSelectsItAndOpensItsPanelShortlyAfter)
{
    value(u"Publisher"_s, u"Alpha"_s);
    value(u"Publisher"_s, u"Beta"_s);
    auto& controller = makeManager();
    // The list and the name have to be set before open(), which uses them to find and select the
    // value.
    controller.setLoadCategory(u"Publisher"_s);
    controller.setDisplayNameOfItemToEdit(u"Beta"_s);
    controller.open();
    ASSERT_EQ(controller.selection().size(), 1u);
    // The selection is there as soon as open() returns, but the panel waits for the scheduler.
    // Advancing the clock by 50 ms is enough to open it, already filled with Beta.
    EXPECT_FALSE(controller.isPanelOpen());
    harness.scheduler.advance(std::chrono::milliseconds(50));
    EXPECT_EQ(controller.openPanel(), u"lookupURLPanel"_s);
    EXPECT_EQ(controller.panelValue(u"DisplayName"_s).toString(), u"Beta"_s);
    controller.panelCancelButtonClicked();
}

// One value is "1 item"; a second one makes them "items".
TEST_F(PickListManager, TheCountReadsAsEnglish)
{
    value(u"Genre"_s, u"Alone"_s);
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    EXPECT_EQ(controller.countText(), u"1 item"_s);
    // Adding puts the new value in the table at once, before OK, so the count is 2 and turns
    // plural. Cancel takes the value out again and the singular returns.
    controller.addLookupItemClicked();
    EXPECT_EQ(controller.countText(), u"2 items"_s);
    controller.panelCancelButtonClicked();
    EXPECT_EQ(controller.countText(), u"1 item"_s);
}

// --- Panel edits ------------------------------------------------------------------------------

TEST_F(PickListManager, ADuplicateNameOnOkIsRefusedAndUndone)
{
    // Three edits run in the same window, and the alerts pile up over them: one after the refused
    // addition, two after the refused rename, and still two after the accepted one.
    value(u"Genre"_s, u"Alpha"_s);
    model::CBItem* beta = value(u"Genre"_s, u"Beta"_s);
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);

    // A new value with a name the list has: it goes again.
    controller.addLookupItemClicked();
    EXPECT_TRUE(controller.isAdding());
    EXPECT_FALSE(controller.nextPrevEnabled());
    // The value being added already counts, two and one making three, though it has no accepted
    // name yet. The refusal has to remove it from the table and from the context, hence the two
    // counts of 2 further down.
    EXPECT_EQ(controller.countText(), u"3 items"_s);
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Alpha"_s));
    controller.panelOKButtonClicked();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.at(0).title, u"Duplicate lookup item"_s);
    EXPECT_EQ(alerts.shown.at(0).message, u"Alpha is already in the list."_s);
    EXPECT_EQ(controller.countText(), u"2 items"_s);
    EXPECT_EQ(countOf(u"Genre"_s), 2);
    EXPECT_FALSE(controller.isPanelOpen());

    // A rename to a name the list has: the old name comes back.
    selectNamed({u"Beta"_s});
    controller.editLookupItemClicked();
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Alpha"_s));
    controller.panelOKButtonClicked();
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(beta->valueForKey(u"DisplayName").toString(), u"Beta"_s);
    // Undo registration was off before the panel opened, and a refused edit has to leave it off as
    // well, or later edits would be recorded for undo.
    EXPECT_FALSE(document->undoStack().isRegistrationEnabled());

    // Names that differ in case are no duplicates.
    selectNamed({u"Beta"_s});
    controller.editLookupItemClicked();
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"ALPHA"_s));
    controller.panelOKButtonClicked();
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(beta->valueForKey(u"DisplayName").toString(), u"ALPHA"_s);
    // None of the edits may leave a step on the undo stack, the accepted rename included.
    EXPECT_EQ(document->undoStack().stack().count(), 0);
}

TEST_F(PickListManager, TwoUserDefinedListsMayHoldTheSameName)
{
    const QString metaKey = addUserDefinedList(u"Mood"_s);
    // The name Calm is already taken in the shared entity, but under another meta key. The check
    // for duplicates has to stay within the open list, and the new value has to receive that
    // list's key, or it would not belong to Mood.
    value(u"UserDefinedLookupItem"_s, u"Calm"_s)
        ->setValueForKey(u"FieldMetaKey", model::Value(u"UDFxUDFxzzzzzzzzzz"_s));
    auto& controller = openManager(metaKey);
    controller.addLookupItemClicked();
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Calm"_s));
    controller.panelOKButtonClicked();
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(shown(), QStringList{u"Calm"_s});
    EXPECT_EQ(controller.table().arranged().front()->item().valueForKey(u"FieldMetaKey").toString(),
              metaKey);
}

TEST_F(PickListManager, CancelTakesTheWholePanelEditBack)
{
    model::CBItem* alpha = value(u"Publisher"_s, u"Alpha"_s);
    alpha->setValueForKey(u"URL", model::Value(u"http://a.example"_s));
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Publisher"_s);

    // Cancelling an addition removes the object itself, not just its row: one publisher is left in
    // the context and in the table.
    controller.addLookupItemClicked();
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"New"_s));
    controller.panelCancelButtonClicked();
    EXPECT_EQ(countOf(u"Publisher"_s), 1);
    EXPECT_EQ(shown(), QStringList{u"Alpha"_s});

    selectNamed({u"Alpha"_s});
    controller.editLookupItemClicked();
    // Two fields are changed before Cancel, so both have to come back. Restoring the name alone
    // would leave the new address on the value.
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Renamed"_s));
    controller.setPanelValue(u"URL"_s, model::Value(u"http://b.example"_s));
    controller.panelCancelButtonClicked();
    EXPECT_EQ(alpha->valueForKey(u"DisplayName").toString(), u"Alpha"_s);
    EXPECT_EQ(alpha->valueForKey(u"URL").toString(), u"http://a.example"_s);
    EXPECT_FALSE(document->undoStack().isRegistrationEnabled());
}

TEST_F(PickListManager, NextCommitsAndShowsTheFollowingValueOfTheFilteredTable)
{
    for (const QString& name : {u"Anna"_s, u"Bert"_s, u"Carl"_s, u"Bea"_s})
        value(u"Genre"_s, name);
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    // filterResults() works at once, without the wait that typing goes through. "b" is found in
    // Bea and Bert, so these two are the rows Next can move through.
    controller.filterResults(u"b"_s);
    EXPECT_EQ(shown(), (QStringList{u"Bea"_s, u"Bert"_s}));
    selectNamed({u"Bea"_s});
    controller.editLookupItemClicked();
    // "Bea Two" still contains "b" and still sorts before Bert. The rename therefore keeps the row
    // order, and the value after it is Bert.
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Bea Two"_s));
    controller.panelNextButtonClicked();
    EXPECT_EQ(controller.panelValue(u"DisplayName"_s).toString(), u"Bert"_s);
    // Cancel ends the panel of Bert. The rename of Bea was saved by Next, so the context has no
    // open changes, and the four values are still there.
    controller.panelCancelButtonClicked();
    EXPECT_EQ(countOf(u"Genre"_s), 4);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(document->undoStack().stack().count(), 0);
}

TEST_F(PickListManager, APanelOpenedFromTheEditWindowKeepsOutOfItsUndoGroup)
{
    model::CBItem* alpha = value(u"Genre"_s, u"Alpha"_s);
    ASSERT_TRUE(context().save());
    document::DocumentUndoStack& undo = document->undoStack();
    // The edit window's group is open while the manager runs over it.
    undo.setRegistrationEnabled(true);
    undo.beginGroup();
    auto& controller = openManager(u"Genre"_s);
    selectNamed({u"Alpha"_s});
    controller.editLookupItemClicked();
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Changed"_s));
    // Cancel has to restore the name by itself while the outer group stays open. It must also
    // leave registration on, as it was found; switching it off would stop the edit window from
    // recording its later changes.
    controller.panelCancelButtonClicked();
    EXPECT_EQ(alpha->valueForKey(u"DisplayName").toString(), u"Alpha"_s);
    EXPECT_TRUE(undo.isRegistrationEnabled());

    selectNamed({u"Alpha"_s});
    controller.editLookupItemClicked();
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Kept"_s));
    controller.panelOKButtonClicked();
    undo.endGroup();
    // Cancelling the edit later does not take the saved rename back.
    undo.undoLastGroup();
    EXPECT_EQ(alpha->valueForKey(u"DisplayName").toString(), u"Kept"_s);
    // Registration goes back to off, the state in which the other tests here find it.
    undo.setRegistrationEnabled(false);
}

TEST_F(PickListManager, OkMarksTheItemsOfTheValueForTheSync)
{
    model::CBItem* genre = value(u"Genre"_s, u"Horror"_s);
    model::CBCollectible* used = comic(u"Used"_s);
    model::CBCollectible* other = comic(u"Other"_s);
    used->setValueForKey(u"Genres", model::Value(model::ObjectList{genre}));
    // This comes after the last change of the setup: the comic Other is expected to be unmarked at
    // the end, which holds only if the setup leaves no mark behind.
    settle();
    auto& controller = openManager(u"Genre"_s);
    selectNamed({u"Horror"_s});
    controller.editLookupItemClicked();
    // The comic refers to the genre and is not edited itself, yet the name it shows changes. That
    // is why the rename has to mark it, while a comic without the genre stays unmarked.
    controller.setPanelValue(u"DisplayName"_s, model::Value(u"Terror"_s));
    controller.panelOKButtonClicked();
    EXPECT_TRUE(used->getDirty());
    EXPECT_FALSE(other->getDirty());
}

TEST_F(PickListManager, ContextMenuCommandsFollowTheSelection)
{
    model::CBItem* used = value(u"Genre"_s, u"Used"_s);
    value(u"Genre"_s, u"Free"_s);
    comic(u"C"_s)->setValueForKey(u"Genres", model::Value(model::ObjectList{used}));
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    // Nothing is selected yet, so adding is offered, but editing and removing are not.
    EXPECT_TRUE(controller.validateMenuItem(u"tableMenuAddItem:"_s));
    EXPECT_FALSE(controller.validateMenuItem(u"tableMenuEditItem:"_s));
    EXPECT_FALSE(controller.validateMenuItem(u"tableMenuRemoveItems:"_s));
    // One genre is on a comic and the other is not, so this selects Free alone. One value is
    // enough for editing but not for merging, which needs at least two.
    controller.tableMenuSelectUnused();
    ASSERT_EQ(controller.selection().size(), 1u);
    EXPECT_EQ(controller.selection().front()->item().valueForKey(u"DisplayName").toString(),
              u"Free"_s);
    EXPECT_TRUE(controller.validateMenuItem(u"tableMenuEditItem:"_s));
    EXPECT_FALSE(controller.validateMenuItem(u"doMergeToMostUsed:"_s));
    selectNamed({u"Used"_s, u"Free"_s});
    EXPECT_TRUE(controller.validateMenuItem(u"doMergeToMostUsed:"_s));
    // Switching merging off wins over a selection that would otherwise allow it.
    controller.setAllowLookupItemMerge(false);
    EXPECT_FALSE(controller.validateMenuItem(u"doMergeToMostUsed:"_s));
}

TEST_F(PickListManager, LeavingEditInListSavesAndMarksRenamedValuesItems)
{
    model::CBItem* genre = value(u"Genre"_s, u"Horror"_s);
    model::CBCollectible* used = comic(u"Used"_s);
    used->setValueForKey(u"Genres", model::Value(model::ObjectList{genre}));
    settle();
    auto& controller = openManager(u"Genre"_s);
    controller.toggleEditListMode(true);
    userfields::PickListTableModel& table = controller.table();
    // Column 0 comes before the columns of the keys, so a key's column is its place in keys() plus
    // one. The same shift applies to the "used" column, which shows a usage and cannot be edited.
    const int column = int(table.keys().indexOf(u"DisplayName"_s)) + 1;
    ASSERT_TRUE(table.isColumnEditable(column));
    EXPECT_FALSE(table.isColumnEditable(int(table.keys().indexOf(u"used"_s)) + 1));
    // In this mode setData() renames the value directly, without a panel. The comic is marked at
    // that moment, but the document is saved just once, on leaving the mode.
    EXPECT_TRUE(table.setData(table.index(0, column), u"Terror"_s, Qt::EditRole));
    EXPECT_TRUE(used->getDirty());
    controller.toggleEditListMode(false);
    EXPECT_EQ(documentSaves, 1);
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(genre->valueForKey(u"DisplayName").toString(), u"Terror"_s);
}

} // namespace
} // namespace cv::test
