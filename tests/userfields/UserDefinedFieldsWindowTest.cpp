// The fields window's controller over a real store: the working copies, the questions they ask,
// and the save that turns them into stored fields and rewrites the items where it must.

#include "userfields/CBUserDefinedFieldsController.h"

#include "document/UserDefaults.h"
#include "editing/EditStoreFixture.h"
#include "folders/CBTableColumnSet.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/SqliteDatabase.h"
#include "support/folders/MapPreferenceStore.h"
#include "support/model/StatementCounter.h"
#include "support/model/WriteCounter.h"
#include "support/ui/ScriptedAlerts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace cv::userfields
{
namespace
{

using namespace Qt::StringLiterals;
using namespace UserDefinedFieldType;
using Column = CBUserDefinedFieldsController::Column;

// Each test stores its fields with field(), opens one or more controllers with window(), edits
// their working copies and then checks the registry, the store or the questions asked. There are
// two channels for questions: those with a checkbox go to checkboxAsked and are answered by
// checkboxAnswer, the others go through alerts and take the answers queued with answerNext(). A
// test that mixes them up waits for a question in the wrong place.
class UserDefinedFieldsWindowTest : public testing::Test
{
protected:
    // All three warnings start switched on, so that a missing question means the controller saw no
    // reason to ask, not that the warning was off.
    UserDefinedFieldsWindowTest()
        : defaults(QString(),
                   {{CBUserDefinedFieldsController::kDeleteWarningKey, true},
                    {CBUserDefinedFieldsController::kChangeFieldTypeWarningKey, true},
                    {CBUserDefinedFieldsController::kChangeTableViewTypeWarningKey, true}})
    {
    }

    // Stores a field directly, without going through a window, and returns its meta key. In lists,
    // "1" puts the field in the Comic group, "9" in the Story group and "1;9" in the combined one.
    QString field(const QString& name, int type, const QString& lists = u"1"_s)
    {
        // The count before the add is the next free index, so fields keep the order in which a
        // test creates them.
        const int index = int(registry().count());
        return model::UserDefinedFields::addUserDefinedField(
                   registry(), model::CBUserDefinedField::generateMetaKey(store.main()), name, type,
                   lists, index, store.main())
            ->MetaKey();
    }
    UserDefinedFieldRegistry& registry() { return store.environment.userFields; }
    // The lookup result is dereferenced unchecked, so the key must belong to a registered field.
    // Tests that expect a field to be gone ask the registry themselves.
    UserDefinedFieldDefinition def(const QString& metaKey)
    {
        return *registry().findUserDefinedFieldByMetaKey(metaKey);
    }

    // Each call builds a new controller and loads it from the registry, so a second window starts
    // from what was last saved and knows nothing of unsaved edits in the first. The callbacks
    // capture the fixture, which must outlive the window.
    std::unique_ptr<CBUserDefinedFieldsController> window()
    {
        CBUserDefinedFieldsController::Setup setup{store.main(), registry(), alerts, defaults,
                                                   preferences};
        // Records the question as "title: message" and answers at once. The answer is read when
        // the question comes, so a test can change checkboxAnswer between two edits of the same
        // window.
        setup.askWithCheckbox = [this](const QString& title, const QString& message) {
            checkboxAsked.append(title + u": "_s + message);
            return checkboxAnswer;
        };
        // The count and the hook come before the store's own save, so beforeSave sees the items as
        // the controller left them, with nothing written yet.
        setup.saveDocument = [this] {
            ++saves;
            if (beforeSave)
                beforeSave();
            return store.main().save();
        };
        auto w = std::make_unique<CBUserDefinedFieldsController>(setup);
        w->loadUserDefinedFields();
        return w;
    }
    // Group rows are skipped because they carry a name too, such as "Comic", which a field might
    // share. The result is -1 when no field matches. Rows shift when fields are added or moved, so
    // tests look the row up again rather than keep it.
    int rowOf(const CBUserDefinedFieldsController& w, const QString& name)
    {
        for (size_t r = 0; r < w.rows().size(); ++r) {
            const auto* d = w.definitionAt(int(r));
            if (!d->isGroup() && d->fieldName == name)
                return int(r);
        }
        return -1;
    }
    // Group rows are included, so one comparison checks both the order of the fields and the group
    // each one sits in.
    QStringList names(const CBUserDefinedFieldsController& w)
    {
        QStringList shown;
        for (size_t r = 0; r < w.rows().size(); ++r)
            shown.append(w.definitionAt(int(r))->fieldName);
        return shown;
    }

    test::EditStoreFixture store;
    test::ScriptedAlerts alerts;
    document::UserDefaults defaults;
    folders::test::MapPreferenceStore preferences;
    QStringList checkboxAsked;
    // The first value lets the change go ahead, the second is the "Do not show this message again"
    // box. By default changes are accepted and the warnings stay on.
    CheckboxAnswer checkboxAnswer{true, false};
    int saves = 0;
    std::function<void()> beforeSave;
};

TEST_F(UserDefinedFieldsWindowTest, TheOutlineGroupsByListsAndAddsIntoTheSelectedGroup)
{
    field(u"Both"_s, Text, u"1;9"_s);
    field(u"Price"_s, DecimalNumber);
    field(u"Pages"_s, WholeNumber, u"9"_s);
    auto w = window();
    EXPECT_EQ(names(*w), (QStringList{u"Comic + Story"_s, u"Both"_s, u"Comic"_s, u"Price"_s,
                                      u"Story"_s, u"Pages"_s}));
    // The selected row is a field here, not a group, and the new field takes its lists: Pages is
    // in "9", so the new one is too.
    const int added = w->addField(Checkbox, rowOf(*w, u"Pages"_s));
    EXPECT_EQ(w->definitionAt(added)->tableViewTypes, u"9"_s);
    EXPECT_EQ(w->definitionAt(added)->fieldName, u"New Field"_s);
    // With no row selected (-1) the field goes to the Comic group. Row 0, used next, is the
    // combined group's own row, which gives "1;9".
    EXPECT_EQ(w->definitionAt(w->addField(Text, -1))->tableViewTypes, u"1"_s);
    EXPECT_EQ(w->definitionAt(w->addField(Text, 0))->tableViewTypes, u"1;9"_s);
    // The first field of a group cannot move up onto the group row.
    EXPECT_EQ(w->moveFieldUp(rowOf(*w, u"Price"_s)), rowOf(*w, u"Price"_s));
    // A new field goes at once, without a question.
    EXPECT_EQ(w->removeField(added), -1);
    EXPECT_TRUE(checkboxAsked.isEmpty());
}

// The rule depends on direction: going from type 0 to type 2 warns, as warns[0][2] is 1, while
// going back does not, as warns[2][0] is 0. The table is indexed by the type constants, so a
// renumbering of the types must reorder both its rows and its columns.
TEST_F(UserDefinedFieldsWindowTest, TypeChangesWarnExactlyWhereValuesCanBeLost)
{
    // Rows: from, columns: to; 1 = warns.
    const int warns[7][7] = {
        {0, 0, 1, 1, 1, 1, 0}, {0, 0, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 1, 1, 0}, {0, 0, 1, 0, 1, 1, 0},
        {0, 0, 0, 0, 0, 1, 0}, {0, 1, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1, 0},
    };
    // Each field is named after its own type, which lets rowOf() find the field of a given type
    // below.
    for (int from = 0; from < 7; ++from)
        field(UserDefinedFieldTypes::fullTypeString(from), from);
    for (int from = 0; from < 7; ++from) {
        for (int to = 0; to < 7; ++to) {
            if (from == to)
                continue;
            // A new window for each pair puts the type back to "from", since the edit before it
            // changed only a working copy that was never saved.
            auto w = window();
            checkboxAsked.clear();
            const int row = rowOf(*w, UserDefinedFieldTypes::fullTypeString(from));
            // The Type column takes the type's display text, not its number, as the window's
            // pop-up would supply it.
            w->setObjectValue(row, Column::Type, UserDefinedFieldTypes::fullTypeString(to));
            EXPECT_EQ(checkboxAsked.size(), warns[from][to]) << from << "->" << to;
            // The change must arrive in the working copy whether or not it was asked about,
            // because checkboxAnswer still accepts.
            EXPECT_EQ(w->definitionAt(row)->fieldType, to);
        }
    }
    auto w = window();
    checkboxAsked.clear();
    // Cancel together with a ticked box: the two parts of the answer count separately, so this
    // change is refused and yet the warning is turned off for later ones.
    checkboxAnswer = {false, true};
    const int row = rowOf(*w, u"Text"_s);
    w->setObjectValue(row, Column::Type, u"Date"_s);
    ASSERT_EQ(checkboxAsked.size(), 1);
    EXPECT_EQ(checkboxAsked[0], u"Change Field Type: Changing the Field Type from Text to Date "
                                u"could cause data loss. Continue?"_s);
    EXPECT_EQ(w->definitionAt(row)->fieldType, Text); // Cancel: unchanged
    // "Do not show this message again": no more questions.
    EXPECT_FALSE(defaults.boolValue(CBUserDefinedFieldsController::kChangeFieldTypeWarningKey));
    // checkboxAnswer would still refuse, so the change can only go through because the question is
    // no longer put.
    w->setObjectValue(row, Column::Type, u"Date"_s);
    EXPECT_EQ(checkboxAsked.size(), 1);
    EXPECT_EQ(w->definitionAt(row)->fieldType, Date);
}

TEST_F(UserDefinedFieldsWindowTest, CancelAsksOnlyAfterARealChange)
{
    field(u"A"_s, Text);
    field(u"B"_s, Text);
    auto w = window();
    // The new order alone does not count as a change to discard, so the window may close without a
    // question.
    w->moveFieldDown(rowOf(*w, u"A"_s)); // reordering marks nothing
    EXPECT_TRUE(w->shouldCancel());
    EXPECT_TRUE(alerts.asked().isEmpty());

    struct Case {
        const char* what;
        std::function<void(CBUserDefinedFieldsController&)> change;
    };
    // One case for each kind of change that counts. Removing B also puts a checkbox question, but
    // that one is answered by checkboxAnswer and uses up no scripted alert.
    const std::vector<Case> cases = {
        {"new", [](auto& c) { c.addField(Text, -1); }},
        {"modified", [&](auto& c) { c.setObjectValue(rowOf(c, u"A"_s), Column::Name, u"Z"_s); }},
        {"deleted", [&](auto& c) { c.removeField(rowOf(c, u"B"_s)); }},
    };
    for (const Case& c : cases) {
        // The earlier windows were never saved, so A and B are still there under their old names
        // for each case.
        auto changed = window();
        c.change(*changed);
        // Answers are button indexes. In this question No is 0 and Yes is 1, the reverse of the
        // question before a save, where Yes is 0.
        alerts.answerNext(0); // No: the window stays
        EXPECT_FALSE(changed->shouldCancel()) << c.what;
        ASSERT_FALSE(alerts.asked().isEmpty());
        EXPECT_EQ(alerts.asked().last().message, u"Discard field changes?"_s);
        EXPECT_EQ(alerts.asked().last().buttons, (QStringList{u"No"_s, u"Yes"_s}));
        // The refused attempt must leave the window as it was, so the same question comes again
        // and Yes now lets it close.
        alerts.answerNext(1);
        EXPECT_TRUE(changed->shouldCancel()) << c.what;
    }
}

// The warning covers edits that can take stored values away. A rename, a new field, a default or a
// new place leaves the values alone and must go through without a question.
TEST_F(UserDefinedFieldsWindowTest, SaveWarnsOnlyForDeletionsRetypesAndListChanges)
{
    field(u"Note"_s, Text);
    field(u"Both"_s, Text, u"1;9"_s);
    field(u"Gone"_s, Text);
    struct Case {
        const char* what;
        bool warns;
        std::function<void(CBUserDefinedFieldsController&)> change;
    };
    const std::vector<Case> cases = {
        {"rename", false,
         [&](auto& c) { c.setObjectValue(rowOf(c, u"Note"_s), Column::Name, u"N"_s); }},
        {"new", false, [](auto& c) { c.addField(Date, -1); }},
        {"default", false,
         [&](auto& c) { c.setObjectValue(rowOf(c, u"Note"_s), Column::Default, u"x"_s); }},
        {"move", false, [&](auto& c) { c.moveFieldDown(rowOf(c, u"Note"_s)); }},
        {"retype", true,
         [&](auto& c) { c.setObjectValue(rowOf(c, u"Note"_s), Column::Type, u"Pick List"_s); }},
        {"delete", true, [&](auto& c) { c.removeField(rowOf(c, u"Gone"_s)); }},
        {"lists", true,
         [&](auto& c) { c.dropOnGroup(c.rows()[size_t(rowOf(c, u"Both"_s))].copy, 1, -1); }},
    };
    for (const Case& c : cases) {
        auto w = window();
        c.change(*w);
        // The alerts keep their whole history over the loop, so each case compares the count
        // before and after instead of looking at the total.
        const qsizetype asked = alerts.asked().size();
        if (c.warns)
            alerts.answerNext(1); // No
        // Only the decision is tested and nothing is saved, so each case starts from the same
        // three stored fields.
        EXPECT_EQ(w->shouldSaveUserDefinedFields(), !c.warns) << c.what;
        EXPECT_EQ(alerts.asked().size() - asked, c.warns ? 1 : 0) << c.what;
        if (c.warns) {
            EXPECT_EQ(alerts.asked().last().message, u"Changes found"_s);
            EXPECT_TRUE(w->hasChanges()) << c.what; // "No" keeps every edit
        }
    }
}

// A new field leaves the items alone, while a rename has to rewrite them, because their stored
// text holds the field's name as well as its value.
TEST_F(UserDefinedFieldsWindowTest, NewFieldsAndRenamesReachTheStore)
{
    const QString note = field(u"Note"_s, Text);
    model::CBComic* comic = store.comic(u"One"_s);
    comic->userDefinedValues().addUserDefinedValue(model::Value(u"hello"_s), def(note));
    comic->setUDFXML(true);
    store.main().save();

    auto w = window();
    const int row = w->addField(Checkbox, -1);
    w->setObjectValue(row, Column::Name, u"Signed"_s);
    w->setObjectValue(row, Column::Default, u"1"_s);
    ASSERT_TRUE(w->shouldSaveUserDefinedFields());
    ASSERT_TRUE(w->saveUserDefinedFields());
    // No item can hold a value for a field that was just created, so there is nothing to rewrite.
    EXPECT_FALSE(w->rewroteItems());
    const auto signedField = registry().findUserDefinedFieldByFieldName(u"Signed"_s);
    ASSERT_TRUE(signedField);
    EXPECT_TRUE(signedField->metaKey.startsWith(u"UDFxUDFx"_s));
    EXPECT_NE(signedField->metaKey, note);
    EXPECT_EQ(signedField->defaultValue, u"1"_s);
    EXPECT_EQ(signedField->fieldType, Checkbox);
    EXPECT_EQ(saves, 1);

    auto rename = window();
    rename->setObjectValue(rowOf(*rename, u"Note"_s), Column::Name, u"Remark"_s);
    ASSERT_TRUE(rename->shouldSaveUserDefinedFields());
    rename->saveUserDefinedFields();
    EXPECT_TRUE(rename->rewroteItems());
    // The lookup uses the old meta key: a rename changes the name only, and the key goes on
    // identifying the field.
    EXPECT_EQ(def(note).fieldName, u"Remark"_s);
    EXPECT_TRUE(comic->storedUserDefinedValuesText().contains(u"Remark"_s));
    // The angle brackets limit the check to a whole element text, so the word "Note" inside some
    // longer text would not count.
    EXPECT_FALSE(comic->storedUserDefinedValuesText().contains(u">Note<"_s));
}

TEST_F(UserDefinedFieldsWindowTest, ARenameOverManyItemsReadsTheirTextsInAFewQueries)
{
    // Every item with a value is written again and gets its search text rebuilt from its stored
    // long texts: those are read for all the items at once, not item by item.
    constexpr int kComics = 100;
    const QString note = field(u"Note"_s, Text);
    std::vector<model::CBComic*> comics;
    for (int i = 0; i < kComics; ++i) {
        model::CBComic* comic = store.comic(u"Comic %1"_s.arg(i));
        // The plot gives each item a long text that its search text must still contain after the
        // save.
        comic->setValueForKey(u"Plot", model::Value(u"A long plot %1"_s.arg(i)));
        comic->userDefinedValues().addUserDefinedValue(model::Value(u"value %1"_s.arg(i)),
                                                       def(note));
        comic->setUDFXML(true);
        comics.push_back(comic);
    }
    ASSERT_TRUE(store.main().save());

    auto w = window();
    w->setObjectValue(rowOf(*w, u"Note"_s), Column::Name, u"Remark"_s);
    {
        // The counter lives only in this block, so the reads made by the checks below are not
        // counted. The limit for 100 items is 50 queries, which one read per item would exceed.
        const test::SelectCounter counter(store.main().store().mainConnection().handle());
        ASSERT_TRUE(w->saveUserDefinedFields());
        // The tables the step reads whole are a fixed few; one read per item would pass the
        // number of items.
        EXPECT_LE(counter.selects(), kComics / 2);
    }
    // The rewritten items must be part of the save itself and not be left behind as unsaved
    // changes.
    EXPECT_FALSE(store.main().hasChanges());
    for (int i = 0; i < kComics; ++i) {
        model::CBComic* comic = comics[size_t(i)];
        EXPECT_TRUE(comic->storedUserDefinedValuesText().contains(u"<label>Remark</label>"_s));
        EXPECT_TRUE(comic->SearchText().contains(u"value %1"_s.arg(i)));
        EXPECT_TRUE(comic->SearchText().contains(u"A long plot %1"_s.arg(i)));
    }
}

TEST_F(UserDefinedFieldsWindowTest, OnlyItemsWhoseValuesChangeHaveTheirSearchTextsRebuilt)
{
    // A renamed field changes no value, so no item's search text is built again and no long
    // text is read, however many items hold it. A deleted field takes its values out of the
    // texts of the items that had one, and only of theirs, reading their long texts at once.
    // How the save reads the long texts of many items in one query.
    static const QByteArray kLongTextsRead = "SELECT t.id, t.";
    static const QByteArray kAnyRead = "SELECT";
    const QString note = field(u"Note"_s, Text);
    const QString gone = field(u"Gone"_s, Text);
    std::vector<model::CBComic*> comics;
    // -1 means the hook has not run. Without it, a save that never reached the callback would look
    // like one with no stale texts.
    int staleAtSave = -1;
    // The count is taken just before the store writes, the moment when the items to be rebuilt are
    // marked but not yet done.
    beforeSave = [&] {
        staleAtSave = int(std::count_if(comics.begin(), comics.end(),
                                        [](model::CBComic* c) { return c->isSearchTextStale(); }));
    };
    QString name = u"Note"_s;
    // The second round keeps the first 4 items and adds 12 more, so the same expectations are
    // checked at two sizes and a cost that grows with the number of items would show.
    for (const int size : {4, 16}) {
        SCOPED_TRACE(size);
        for (int i = int(comics.size()); i < size; ++i) {
            model::CBComic* comic = store.comic(u"Comic %1"_s.arg(i));
            comic->userDefinedValues().addUserDefinedValue(model::Value(u"note %1"_s.arg(i)),
                                                           def(note));
            // Only items with an even index get a value for the field deleted later: 8 of the 16.
            if (i % 2 == 0)
                comic->userDefinedValues().addUserDefinedValue(model::Value(u"gone %1"_s.arg(i)),
                                                               def(gone));
            comic->setUDFXML(true);
            comics.push_back(comic);
        }
        ASSERT_TRUE(store.main().save());
        auto w = window();
        const QString renamed = u"Remark %1"_s.arg(size);
        w->setObjectValue(rowOf(*w, name), Column::Name, renamed);
        // The next round has to find the field under its latest name, so it goes from "Note" to
        // "Remark 4" and then to "Remark 16".
        name = renamed;
        staleAtSave = -1;
        {
            const test::WriteCounter reads(store.main().store().mainConnection().handle(),
                                           {kLongTextsRead});
            ASSERT_TRUE(w->saveUserDefinedFields());
            EXPECT_EQ(reads.runs(kLongTextsRead), 0);
        }
        EXPECT_EQ(staleAtSave, 0);
        for (int i = 0; i < size; ++i) {
            model::CBComic* comic = comics[size_t(i)];
            EXPECT_TRUE(
                comic->storedUserDefinedValuesText().contains(u"<label>%1</label>"_s.arg(renamed)));
            EXPECT_TRUE(comic->SearchText().contains(u"note %1"_s.arg(i)));
        }
    }

    auto w = window();
    w->removeField(rowOf(*w, u"Gone"_s));
    alerts.answerNext(0); // Yes
    ASSERT_TRUE(w->shouldSaveUserDefinedFields());
    staleAtSave = -1;
    {
        // Texts still held from before are not read again; any not held come in one query.
        const test::WriteCounter reads(store.main().store().mainConnection().handle(),
                                       {kAnyRead});
        ASSERT_TRUE(w->saveUserDefinedFields());
        EXPECT_LE(reads.runs(kAnyRead), 1);
    }
    // Exactly the 8 of 16 items that held the deleted field may be stale. A higher count would
    // mean that untouched items are rebuilt too.
    EXPECT_EQ(staleAtSave, int(comics.size()) / 2);
    for (size_t i = 0; i < comics.size(); ++i) {
        EXPECT_FALSE(comics[i]->SearchText().contains(u"gone %1"_s.arg(i)));
        EXPECT_TRUE(comics[i]->SearchText().contains(u"note %1"_s.arg(i)));
    }
}

// A deleted field leaves traces in five places: the item's values, the story's values, the
// registry, the stored definition and the saved column sets. The test fills them all first and
// checks each one after the save.
TEST_F(UserDefinedFieldsWindowTest, ADeletedFieldLeavesItemsSectionsRegistrySetsAndStore)
{
    const QString gone = field(u"Gone"_s, Text, u"1;9"_s);
    const QString kept = field(u"Kept"_s, Text);
    model::CBComic* comic = store.comic(u"One"_s);
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
    story->setValueForKey(u"Comic", model::Value(comic));
    comic->userDefinedValues().addUserDefinedValue(model::Value(u"a"_s), def(gone));
    // The second value shows that only the deleted field's value is taken out and the item's other
    // values stay.
    comic->userDefinedValues().addUserDefinedValue(model::Value(u"b"_s), def(kept));
    story->userDefinedValues().addUserDefinedValue(model::Value(u"c"_s), def(gone));
    // Column sets are kept in the preferences, not in the database, so the save has to clean them
    // separately.
    CBTableColumnSet set = CBTableColumnSet::newColumnSet(CBTableColumnSet::Kind::Columns);
    set.setColumns({CBTableColumn::tableColumnWithKey(gone, true, false)});
    ASSERT_TRUE(set.saveSetInDocument(preferences));
    store.main().save();

    auto w = window();
    w->removeField(rowOf(*w, u"Gone"_s));
    // Deleting asks twice: once with a checkbox when the field is removed from the window, and
    // again before the save.
    ASSERT_EQ(checkboxAsked.size(), 1);
    alerts.answerNext(1); // No: nothing is stored yet
    ASSERT_FALSE(w->shouldSaveUserDefinedFields());
    EXPECT_TRUE(registry().findUserDefinedFieldByMetaKey(gone));
    // The refused save kept the removal in the working copies, so the same window can be asked
    // again without repeating the edit.
    alerts.answerNext(0); // Yes
    ASSERT_TRUE(w->shouldSaveUserDefinedFields());
    w->saveUserDefinedFields();
    EXPECT_EQ(comic->userDefinedValues().getUserDefinedValueForMetaKey(gone), nullptr);
    EXPECT_NE(comic->userDefinedValues().getUserDefinedValueForMetaKey(kept), nullptr);
    EXPECT_EQ(story->userDefinedValues().getUserDefinedValueForMetaKey(gone), nullptr);
    EXPECT_FALSE(registry().findUserDefinedFieldByMetaKey(gone));
    EXPECT_EQ(model::UserDefinedFields::storedDefinition(store.main(), gone), nullptr);
    // The sets are read back from the preferences, because the local set still holds the old
    // column.
    const auto sets =
        CBTableColumnSet::setsInDocument(CBTableColumnSet::Kind::Columns, preferences, nullptr);
    for (const CBTableColumnSet& s : sets)
        for (const CBTableColumn& column : s.columns())
            EXPECT_NE(column.columnKey(), gone);
}

// Going from "1;9" to "1" takes the field away from stories, so their values for it must go, while
// the item's own value stays.
TEST_F(UserDefinedFieldsWindowTest, AFieldMovedToTheItemGroupIsEmptiedInEveryStory)
{
    const QString both = field(u"Both"_s, Text, u"1;9"_s);
    model::CBComic* comic = store.comic(u"One"_s);
    auto* story = dynamic_cast<model::CBComicStory*>(
        model::CBItem::newObjectWithEntityName(u"ComicStory"_s, store.main()));
    story->setValueForKey(u"Comic", model::Value(comic));
    comic->userDefinedValues().addUserDefinedValue(model::Value(u"item"_s), def(both));
    story->userDefinedValues().addUserDefinedValue(model::Value(u"story"_s), def(both));
    store.main().save();

    auto w = window();
    // A drop names the field by its working copy, not by its row, so the index is taken from the
    // row's entry.
    const int copy = w->rows()[size_t(rowOf(*w, u"Both"_s))].copy;
    w->dropOnGroup(copy, 1, -1); // onto the "Comic" group
    ASSERT_EQ(checkboxAsked.size(), 1);
    EXPECT_TRUE(checkboxAsked[0].startsWith(u"Change Type"_s));
    alerts.answerNext(0); // Yes
    ASSERT_TRUE(w->shouldSaveUserDefinedFields());
    w->saveUserDefinedFields();
    EXPECT_EQ(def(both).tableViewTypes, u"1"_s);
    ASSERT_NE(comic->userDefinedValues().getUserDefinedValueForMetaKey(both), nullptr);
    EXPECT_EQ(story->userDefinedValues().getUserDefinedValueForMetaKey(both), nullptr);

    // Into the combined group: no question.
    checkboxAsked.clear();
    auto back = window();
    // Moving from "1" to "1;9" only adds a list. No value can be lost, so no question is put.
    back->dropOnGroup(back->rows()[size_t(rowOf(*back, u"Both"_s))].copy, 0, -1);
    EXPECT_TRUE(checkboxAsked.isEmpty());
}

TEST_F(UserDefinedFieldsWindowTest, DropsPlaceAFieldInItsGroup)
{
    field(u"A"_s, Text);
    field(u"B"_s, Text);
    field(u"C"_s, Text);
    auto w = window();
    // Looks the field up again at each call, because every drop can change the rows.
    const auto copyOf = [&](const QString& name) {
        return w->rows()[size_t(rowOf(*w, name))].copy;
    };
    // Into its own group before the first member: no question, lists kept.
    w->dropOnGroup(copyOf(u"C"_s), 1, 0);
    // Position 0 means before the first member, so C now comes ahead of A and B. The empty groups
    // keep their rows.
    EXPECT_EQ(names(*w),
              (QStringList{u"Comic + Story"_s, u"Comic"_s, u"C"_s, u"A"_s, u"B"_s, u"Story"_s}));
    EXPECT_TRUE(checkboxAsked.isEmpty());
    // Between top-level rows: the place changes, the group does not.
    w->dropAtTopLevel(copyOf(u"A"_s), 99);
    EXPECT_EQ(names(*w),
              (QStringList{u"Comic + Story"_s, u"Comic"_s, u"C"_s, u"B"_s, u"A"_s, u"Story"_s}));
    // The position 99 lies far past the last row. A goes to the end of its own group and keeps its
    // lists, although the Story group comes after it.
    EXPECT_EQ(w->definitionAt(rowOf(*w, u"A"_s))->tableViewTypes, u"1"_s);
    // Into the story group: asked, and on Cancel nothing moves.
    checkboxAnswer = {false, false};
    // Group 2 is the Story group, so the lists would change from "1" to "9". That needs the
    // question, and refusing it must leave B's lists as they were.
    w->dropOnGroup(copyOf(u"B"_s), 2, -1);
    EXPECT_EQ(checkboxAsked.size(), 1);
    EXPECT_EQ(w->definitionAt(rowOf(*w, u"B"_s))->tableViewTypes, u"1"_s);
}

} // namespace
} // namespace cv::userfields
