/*
 * Drives EditSession against a real QUndoStack and checks which changes survive each way of ending
 * an edit. begin opens an undo group, Store pushes its changes into it, and commit, cancel, undo,
 * moveBy or the session's destruction closes it. The hooks play the surrounding window and
 * document: they are lambdas over the test's own variables and must be filled in before session()
 * is called. Answers to the cancel question are queued beforehand, because the question is asked
 * inside cancel. Results are read from the stored values and from the stack's count and index.
 */
#include "editing/EditSession.h"
#include "editing/EditTexts.h"
#include "support/ui/ScriptedAlerts.h"

#include <QMap>
#include <QUndoCommand>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>

namespace cv
{
namespace
{

// A tiny store of named values whose changes are recorded on the undo stack, as the database's
// changes are.
class Store
{
public:
    explicit Store(QUndoStack& stack)
        : m_stack(stack)
    {
    }

    // Never writes the map itself: pushing a command makes the stack call redo at once, and that
    // stores the value. While a group is open the command becomes part of it instead of a step of
    // its own.
    void set(const QString& key, int value)
    {
        class Change : public QUndoCommand
        {
        public:
            // m_had and m_old read the map through m_key, because key has been moved from by then.
            // This relies on m_key being declared before them. Both are read before the push calls
            // redo, so they hold the state before the change.
            Change(QMap<QString, int>& values, QString key, int value)
                : m_values(values)
                , m_key(std::move(key))
                , m_new(value)
                , m_had(values.contains(m_key))
                , m_old(values.value(m_key))
            {
            }
            void redo() override { m_values[m_key] = m_new; }
            // A key the change introduced is removed, not set to 0, so that the map compares equal
            // to the one before the change.
            void undo() override
            {
                if (m_had)
                    m_values[m_key] = m_old;
                else
                    m_values.remove(m_key);
            }

        private:
            // Refers to the map inside Store, so no undo or redo may run once that Store is gone.
            QMap<QString, int>& m_values;
            QString m_key;
            int m_new;
            bool m_had;
            int m_old;
        };
        // The stack takes ownership of the command and deletes it.
        m_stack.push(new Change(m_values, key, value));
    }

    QMap<QString, int> values() const { return m_values; }

private:
    QUndoStack& m_stack;
    QMap<QString, int> m_values;
};

// The item's answer to whether it changed is fixed here and does not follow the store, so a test
// can set the two apart.
EditedItem item(QString name, bool changed = false)
{
    return {std::move(name), [changed] { return changed; }};
}

class EditSessionTest : public ::testing::Test
{
protected:
    // Builds the session late, so each test can fill in its hooks first. A second call replaces
    // the session and makes the earlier reference invalid.
    EditSession& session(EditSession::Hooks hooks = {})
    {
        m_session = std::make_unique<EditSession>(stack, alerts, std::move(hooks));
        return *m_session;
    }

    // The order of these members matters: the session is destroyed first and can still close its
    // group on the living stack, and the stack goes last, after the store that holds a reference
    // to it.
    QUndoStack stack;
    Store store{stack};
    test::ScriptedAlerts alerts;
    std::unique_ptr<EditSession> m_session;
};

TEST_F(EditSessionTest, OneBeginAndEndMakeOneUndoGroup)
{
    store.set("before", 1);
    EditSession& edit = session();
    ASSERT_TRUE(edit.begin({item("Spider-Man 1")}));
    // If this begin opened a second group, the single end below would leave the first one open.
    EXPECT_FALSE(edit.begin({item("Spider-Man 1")})) << "a second begin is refused";
    store.set("Title", 2);
    store.set("Issue", 3);
    EXPECT_TRUE(edit.end());
    EXPECT_FALSE(edit.end()) << "an unmatched end is ignored";

    // One step for "before" and one for the group; Title and Issue lie inside the group and are
    // not counted.
    EXPECT_EQ(stack.count(), 2);
    stack.undo();
    EXPECT_EQ(store.values(), (QMap<QString, int>{{"before", 1}}));
}

TEST_F(EditSessionTest, UndoClosesAnOpenGroupFirst)
{
    store.set("before", 1);
    EditSession& edit = session();
    ASSERT_TRUE(edit.begin({item("A")}));
    store.set("Title", 2);
    // QUndoStack refuses to undo while a macro is open, so the session has to close the group
    // before it undoes it.
    edit.undo();
    EXPECT_FALSE(edit.isGroupOpen());
    EXPECT_EQ(store.values(), (QMap<QString, int>{{"before", 1}}));
    EXPECT_TRUE(edit.end()) << "the edit itself is still open until it is ended";
    // The index was 2 with "before" and the group done, and undoing the group alone brings it to
    // 1.
    EXPECT_EQ(stack.index(), 1) << "the earlier step was not undone";
}

TEST_F(EditSessionTest, OkKeepsTheChangesAndSaves)
{
    int saves = 0;
    int viewSaves = 0;
    EditSession::Hooks hooks;
    // The view writes its fields during commit, so the group must still be open when this hook
    // runs for the write to belong to the edit.
    hooks.saveView = [&] {
        ++viewSaves;
        store.set("Title", 9);
    };
    hooks.saveDocument = [&] { ++saves; };
    EditSession& edit = session(hooks);
    ASSERT_TRUE(edit.begin({item("A")}));
    ASSERT_TRUE(edit.commit());
    EXPECT_EQ(viewSaves, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(edit.isEditing());
    EXPECT_EQ(store.values().value("Title"), 9);
    // A committed session is finished for good, unlike one whose edit was closed with end or moved
    // on with moveBy.
    EXPECT_FALSE(edit.begin({item("A")})) << "no begin after OK";
}

TEST_F(EditSessionTest, CancelRevertsEverythingTheGroupRecorded)
{
    store.set("Title", 1);
    EditSession& edit = session();
    // Two items make this a multiple edit.
    ASSERT_TRUE(edit.begin({item("A"), item("B")}, "Editing multiple items"));
    EXPECT_TRUE(edit.isEditingMultiple());
    store.set("Title", 2);
    store.set("Credits", 5); // a list record added through a proxy
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::Cancelled);
    EXPECT_EQ(store.values(), (QMap<QString, int>{{"Title", 1}}));
    EXPECT_FALSE(edit.isEditing());
    EXPECT_TRUE(alerts.asked().isEmpty()) << "confirmation is off unless the user set it";
    // With no edit open there is nothing to revert, so a second cancel is refused and must not
    // undo an earlier step.
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::Refused);
}

TEST_F(EditSessionTest, CancelAfterAManualAddRemovesTheItemAndGivesTheNumberBack)
{
    int indexNumber = 41;
    // The document adds the item inside a group of its own and hands back its number on removal.
    stack.beginMacro("Add");
    // Goes from 41 to 42 here; the hook below takes it back to 41.
    ++indexNumber;
    store.set("New comic", indexNumber);
    int removals = 0;
    EditSession::Hooks hooks;
    // By the time this runs the session must have closed any group of its own, or endMacro would
    // close that one and leave "Add" open. The macro must end before undo, which the stack refuses
    // inside an open macro.
    hooks.removeAddedItem = [&] {
        ++removals;
        --indexNumber;
        stack.endMacro();
        stack.undo();
    };
    EditSession& edit = session(hooks);
    // Set before begin, so the session knows from the start that cancelling has to remove the
    // item.
    edit.setAddedManually(true);
    ASSERT_TRUE(edit.begin({item({})}));
    store.set("Title", 7);
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::Cancelled);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(indexNumber, 41);
    EXPECT_TRUE(store.values().isEmpty());
    EXPECT_FALSE(edit.isAddedManually());
}

// Next saves the added item and moves on: the add is over then, so a later Cancel takes back only
// the neighbour's edit and never the item Next saved.
TEST_F(EditSessionTest, CancelAfterNextFromAManualAddKeepsTheSavedItem)
{
    // The document's group around the new item, closed by the document when the add is kept.
    stack.beginMacro("Add");
    store.set("New comic", 1);
    // 0 is the new comic and 1 its only neighbour; saveView uses it to write the title of
    // whichever is being edited.
    int position = 0;
    int kept = 0;
    int removals = 0;
    EditSession::Hooks hooks;
    hooks.saveView = [&] { store.set(position == 0 ? "New comic title" : "Neighbour title", 2); };
    // Ending the macro here makes the add a finished step, so the neighbour's edit becomes a
    // separate one that cancel can undo alone.
    hooks.keepAddedItem = [&] {
        ++kept;
        stack.endMacro();
    };
    hooks.removeAddedItem = [&] { ++removals; };
    hooks.canSelectNeighbour = [&](int step) { return position + step == 1; };
    hooks.selectNeighbour = [&](int step) -> std::optional<QList<EditedItem>> {
        position += step;
        return QList<EditedItem>{item("Neighbour")};
    };
    EditSession& edit = session(hooks);
    edit.setAddedManually(true);
    ASSERT_TRUE(edit.begin({item({})}));

    ASSERT_TRUE(edit.moveBy(+1));
    EXPECT_EQ(kept, 1);
    EXPECT_FALSE(edit.isAddedManually());
    store.set("Typed for the neighbour", 3);
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::Cancelled);

    EXPECT_EQ(removals, 0);
    // Still 1: cancelling the neighbour's edit must not close the add a second time.
    EXPECT_EQ(kept, 1);
    const QMap<QString, int> values = store.values();
    EXPECT_EQ(values.value("New comic"), 1) << "the item Next saved stays";
    EXPECT_EQ(values.value("New comic title"), 2);
    EXPECT_FALSE(values.contains("Typed for the neighbour"));
    // The add, with the title Next saved, is step 1 and the neighbour's group was step 2.
    EXPECT_EQ(stack.index(), 1) << "only the neighbour's edit was undone";
}

struct ConfirmCase {
    const char* name;
    bool confirmSetting;
    // One entry for each edited item, in order.
    std::vector<bool> changed;
    // An answer is the index of a button: 0 for No, 1 for Yes.
    std::vector<int> answers; // scripted buttons; empty: no question expected
    EditSession::CancelOutcome outcome;
};

class CancelConfirmationTest : public EditSessionTest,
                               public ::testing::WithParamInterface<ConfirmCase>
{
};

TEST_P(CancelConfirmationTest, AsksWhenAnyEditedItemChanged)
{
    const ConfirmCase& c = GetParam();
    // Queued before cancel runs, since the answer is needed while that call is still in progress.
    for (int answer : c.answers)
        alerts.answerNext(answer);
    // Stored before begin, so it lies outside the group and is the value a cancelled edit has to
    // come back to.
    store.set("Title", 1);
    EditSession& edit = session();
    edit.setConfirmOnCancel(c.confirmSetting);
    QList<EditedItem> items;
    for (bool changed : c.changed)
        items.append(item(QStringLiteral("item"), changed));
    ASSERT_TRUE(edit.begin(items));
    // A step recorded in the edit is a change of its own (see below): only an edit that changed
    // something records one.
    if (std::find(c.changed.begin(), c.changed.end(), true) != c.changed.end())
        store.set("Title", 2);

    EXPECT_EQ(edit.cancel(), c.outcome);
    // Compares questions asked with answers queued: none when no question is expected, and exactly
    // one however many items changed.
    ASSERT_EQ(alerts.asked().size(), qsizetype(c.answers.size()));
    if (!c.answers.empty()) {
        // No is the default button, so confirming without a choice keeps the edit.
        const AlertQuestion& q = alerts.asked().first();
        EXPECT_EQ(q.message, "Cancel edit and discard your changes?");
        EXPECT_EQ(q.informativeText, "Are you sure you want to discard the changes you made?");
        EXPECT_EQ(q.buttons, (QStringList{"No", "Yes"}));
        EXPECT_EQ(q.defaultButton, 0);
    }
    if (c.outcome == EditSession::CancelOutcome::KeptEditing) {
        EXPECT_TRUE(edit.isEditing());
        EXPECT_EQ(store.values().value("Title"), 2) << "the edit is intact";
    } else {
        // Either the group with the 2 was undone or, with unchanged items, the value was never
        // touched.
        EXPECT_EQ(store.values().value("Title"), 1);
    }
}

// The changed item comes first in one case and last in another, so a check that looks at only one
// end of the list would fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, CancelConfirmationTest,
    ::testing::Values(
        ConfirmCase{"OnlyTheFirstOfThreeChangedAsks",
                    true,
                    {true, false, false},
                    {1},
                    EditSession::CancelOutcome::Cancelled},
        ConfirmCase{"UnchangedItemsAreNotAsked",
                    true,
                    {false, false, false},
                    {},
                    EditSession::CancelOutcome::Cancelled},
        ConfirmCase{
            "NoKeepsEditing", true, {false, true}, {0}, EditSession::CancelOutcome::KeptEditing},
        ConfirmCase{
            "SettingOffNeverAsks", false, {true, true}, {}, EditSession::CancelOutcome::Cancelled}),
    [](const auto& info) { return std::string(info.param.name); });

// A new item reads as changed before the edit does anything, so its window reports only what is
// typed; a credit or story added in the edit is a step of the edit's group, and that is asked
// about too.
TEST_F(EditSessionTest, AStepRecordedInTheEditIsAChangeToAskAbout)
{
    store.set("Title", 1);
    EditSession& edit = session();
    edit.setConfirmOnCancel(true);
    // The item reports no change of its own, so only the step recorded below can make the session
    // count as updated.
    ASSERT_TRUE(edit.begin({item("New", false)}));
    EXPECT_FALSE(edit.isSomethingUpdated());
    store.set("Title", 2);
    EXPECT_TRUE(edit.isSomethingUpdated());
    alerts.answerNext(1);
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::Cancelled);
    EXPECT_EQ(alerts.asked().size(), 1);
    EXPECT_EQ(store.values().value("Title"), 1);
}

TEST_F(EditSessionTest, NoThenYesCancelsOnTheSecondTry)
{
    // Answers are used up in the order they are queued: No for the first cancel, Yes for the
    // second.
    alerts.answerNext(0);
    alerts.answerNext(1);
    EditSession& edit = session();
    edit.setConfirmOnCancel(true);
    ASSERT_TRUE(edit.begin({item("A", true)}));
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::KeptEditing);
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::Cancelled);
}

TEST_F(EditSessionTest, NextSavesTheItemAndBeginsOnTheNeighbour)
{
    int position = 0;
    const QStringList names{"First", "Second"};
    QStringList saved;
    EditSession::Hooks hooks;
    // Names the item by position at the time of the call. Both saves must therefore run before
    // selectNeighbour changes position, or "Second" would be saved in place of "First".
    hooks.saveView = [&] { store.set(names[position], 1); };
    hooks.saveDocument = [&] { saved.append(names[position]); };
    hooks.canSelectNeighbour = [&](int step) {
        return position + step >= 0 && position + step < names.size();
    };
    // Returns the items to edit next; an empty optional means the selection did not move.
    hooks.selectNeighbour = [&](int step) -> std::optional<QList<EditedItem>> {
        position += step;
        return QList<EditedItem>{item(names[position])};
    };
    EditSession& edit = session(hooks);
    ASSERT_TRUE(edit.begin({item("First")}));
    // At position 0 a step of -1 would give -1, which canSelectNeighbour refuses.
    EXPECT_FALSE(edit.canDoPrevItem());
    EXPECT_TRUE(edit.canDoNextItem());
    ASSERT_TRUE(edit.moveBy(+1));
    EXPECT_EQ(saved, QStringList{"First"});
    EXPECT_TRUE(edit.isEditing());
    EXPECT_EQ(edit.items().first().undoString, "Second");
    EXPECT_FALSE(edit.canDoNextItem());
    // Refused at the end of the list, and the edit of "Second" has to stay open for the commit
    // below.
    EXPECT_FALSE(edit.moveBy(+1));
    EXPECT_TRUE(edit.commit());
    EXPECT_EQ(stack.count(), 2) << "one undo group per item edited";
}

TEST_F(EditSessionTest, ASelectionThatDoesNotMoveKeepsTheEditOnTheSameItem)
{
    QStringList saved;
    EditSession::Hooks hooks;
    hooks.saveDocument = [&] { saved.append(QStringLiteral("saved")); };
    hooks.canSelectNeighbour = [](int) { return true; };
    // canSelectNeighbour promises a move but none happens, so the session has to begin again on
    // the item it had.
    hooks.selectNeighbour = [](int) { return std::optional<QList<EditedItem>>(); };
    EditSession& edit = session(hooks);
    ASSERT_TRUE(edit.begin({item("Only")}));
    EXPECT_FALSE(edit.moveBy(+1));
    // The item was saved before the move was tried, and that save is kept although the move
    // failed.
    EXPECT_EQ(saved.size(), 1);
    EXPECT_TRUE(edit.isEditing()) << "OK and Cancel still have an edit to end";
    EXPECT_EQ(edit.items().first().undoString, "Only");
    EXPECT_TRUE(edit.commit());
}

TEST_F(EditSessionTest, PreviousAndNextAreNotOfferedInMultipleEdit)
{
    EditSession::Hooks hooks;
    // The hook would allow every step, so the refusal can only come from editing two items.
    hooks.canSelectNeighbour = [](int) { return true; };
    hooks.selectNeighbour = [](int) { return std::optional<QList<EditedItem>>(); };
    EditSession& edit = session(hooks);
    ASSERT_TRUE(edit.begin({item("A"), item("B")}));
    EXPECT_FALSE(edit.canDoNextItem());
    EXPECT_FALSE(edit.canDoPrevItem());
    EXPECT_FALSE(edit.moveBy(+1));
    EXPECT_TRUE(edit.isEditing());
}

TEST_F(EditSessionTest, AnEmptyEditStillUndoesOnlyItself)
{
    store.set("before", 1);
    EditSession& edit = session();
    ASSERT_TRUE(edit.begin({item("A")}));
    // Nothing was recorded in the edit, so undoing one step too many would take "before" away.
    EXPECT_EQ(edit.cancel(), EditSession::CancelOutcome::Cancelled);
    EXPECT_EQ(store.values(), (QMap<QString, int>{{"before", 1}}));
}

TEST_F(EditSessionTest, ASessionDestroyedMidEditClosesItsGroup)
{
    {
        // Made inside the block, not with session(), so that it is destroyed at the closing brace
        // while its edit is still open.
        EditSession edit(stack, alerts, {});
        ASSERT_TRUE(edit.begin({item("A")}));
        store.set("Title", 1);
    }
    // If the group were still open this change would join it and not become the second step.
    store.set("after", 2);
    EXPECT_EQ(stack.count(), 2) << "later changes are not swallowed by a dangling group";
}

} // namespace
} // namespace cv
