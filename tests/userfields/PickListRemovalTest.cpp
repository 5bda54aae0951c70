// Deleting and merging pick-list values over a real database.

#include "PickListFixture.h"

#include "document/UserDefaults.h"
#include "model/entities/CBSeries.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/store/SqliteDatabase.h"
#include "support/model/StatementCounter.h"
#include "support/model/WriteCounter.h"

namespace cv::test
{
namespace
{

using namespace Qt::StringLiterals;
using PickListRemoval = PickListFixture;

// Makes a credit record that links a comic to a person in one role. A person may have several
// records for the same comic, even with the same role, and the merge test needs that. The record
// is not saved here: callers do so when their setup is complete.
model::CBItem* credit(model::Context& context, model::Object* comic, model::Object* person,
                      int roleID)
{
    auto* record = model::CBItem::newObjectWithEntityName(u"Creator"_s, context);
    record->setValueForKey(u"Comic", model::Value(static_cast<model::Reflectable*>(comic)));
    record->setValueForKey(u"CreditPerson", model::Value(static_cast<model::Reflectable*>(person)));
    record->setValueForKey(u"RoleID", model::Value(roleID));
    return record;
}

TEST_F(PickListRemoval, AnUnusedValueGoesWithoutAQuestion)
{
    // No comic holds this genre, so no question is expected and no answer is prepared.
    value(u"Genre"_s, u"Free"_s);
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    selectNamed({u"Free"_s});
    controller.removeLookupItemClicked();
    EXPECT_TRUE(alerts.shown.isEmpty());
    EXPECT_EQ(countOf(u"Genre"_s), 0);
    // The removal saves by itself; the caller has nothing left to store.
    EXPECT_FALSE(context().hasChanges());
    EXPECT_EQ(controller.countText(), u"0 items"_s);
}

TEST_F(PickListRemoval, UsedValuesAskOnceAndTheirItemsAreMarkedForTheSync)
{
    model::CBItem* horror = value(u"Genre"_s, u"Horror"_s);
    model::CBItem* crime = value(u"Genre"_s, u"Crime"_s);
    model::CBCollectible* first = comic(u"First"_s);
    model::CBCollectible* second = comic(u"Second"_s);
    first->setValueForKey(u"Genres", model::Value(model::ObjectList{horror}));
    second->setValueForKey(u"Genres", model::Value(model::ObjectList{crime}));
    settle();
    auto& controller = openManager(u"Genre"_s);

    selectNamed({u"Horror"_s, u"Crime"_s});
    // The answer is the number of the button. In the question about deleting, 0 is No and 1 is
    // Yes; in the question about merging it is the other way round, so answers cannot be copied
    // between the two kinds of test.
    alerts.answers = {0}; // No
    controller.removeLookupItemClicked();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.at(0).title, u"Some items are in use"_s);
    EXPECT_EQ(alerts.shown.at(0).message,
              u"This value is still in use. Delete anyway? (Deleting will clear this value from "
              "all Genre fields) "_s);
    EXPECT_EQ(countOf(u"Genre"_s), 2);

    alerts.answers = {1}; // Yes
    // The selection survived the No, so the same call can be repeated without choosing the values
    // again. Two used values lead to one question per call, which makes two alerts after two calls
    // and not four.
    controller.removeLookupItemClicked();
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(countOf(u"Genre"_s), 0);
    EXPECT_TRUE(first->valueForKey(u"Genres").toObjects().isEmpty());
    // The items lost a value: the cloud must hear of them.
    EXPECT_TRUE(first->getDirty());
    EXPECT_TRUE(second->getDirty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(PickListRemoval, ADeletedFrequencyLeavesItsSeriesWithoutOne)
{
    model::CBItem* monthly = value(u"Frequency"_s, u"Monthly"_s);
    model::CBItem* one = value(u"Series"_s, u"One"_s);
    model::CBItem* two = value(u"Series"_s, u"Two"_s);
    // A series refers to one frequency, not to a list of them. Deleting the frequency therefore
    // has to leave the reference nil in both series, and not pointing at a deleted object. Being
    // used by series is enough for the question to appear.
    one->setValueForKey(u"Frequency", model::Value(monthly));
    two->setValueForKey(u"Frequency", model::Value(monthly));
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Frequency"_s);
    selectNamed({u"Monthly"_s});
    alerts.answers = {1};
    controller.removeLookupItemClicked();
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(one->valueForKey(u"Frequency").isNil());
    EXPECT_TRUE(two->valueForKey(u"Frequency").isNil());
}

TEST_F(PickListRemoval, MergingPublishersMovesTheirItemsAndKeepsTheSort)
{
    model::CBItem* alpha = value(u"Publisher"_s, u"Alpha"_s);
    model::CBItem* press = value(u"Publisher"_s, u"Alpha Press"_s);
    value(u"Publisher"_s, u"Zeta"_s);
    model::CBCollectible* a = comic(u"A"_s);
    model::CBCollectible* b = comic(u"B"_s);
    a->setValueForKey(u"Publisher", model::Value(alpha));
    b->setValueForKey(u"Publisher", model::Value(press));
    settle();
    harness.defaults.setValue(u"kPreferencesLastOpenedEditLookupSortKey"_s, u"DisplayName"_s);
    // False means descending, so the table starts with Zeta. The merge must reload the list
    // without falling back to another order, which the second look at the rows checks.
    harness.defaults.setValue(u"kPreferencesLastOpenedEditLookupSortKeyOrder"_s, false);
    auto& controller = openManager(u"Publisher"_s);
    EXPECT_EQ(shown(), (QStringList{u"Zeta"_s, u"Alpha Press"_s, u"Alpha"_s}));

    selectNamed({u"Alpha Press"_s, u"Alpha"_s});
    ASSERT_TRUE(controller.isMergeEnabled());
    EXPECT_EQ(controller.mergeTitles(), (QStringList{u"Alpha Press"_s, u"Alpha"_s}));
    alerts.answers = {0}; // Yes
    // The number is an index into mergeTitles(), which gives the values in the order they were
    // selected. Index 1 is Alpha, so Alpha Press is the one that goes.
    controller.doMerge(1);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.at(0).title, u"Confirm merge"_s);
    EXPECT_EQ(alerts.shown.at(0).message,
              u"Are you sure you want to merge the 2 selected items into item \"Alpha\"?"_s);
    // The comic that had Alpha keeps it, and the comic of Alpha Press now refers to the same
    // object. Three publishers less the merged one leave two.
    EXPECT_EQ(a->valueForKey(u"Publisher").toObject(), alpha);
    EXPECT_EQ(b->valueForKey(u"Publisher").toObject(), alpha);
    EXPECT_EQ(countOf(u"Publisher"_s), 2);
    EXPECT_EQ(shown(), (QStringList{u"Zeta"_s, u"Alpha"_s}));
    EXPECT_TRUE(b->getDirty());
    EXPECT_FALSE(context().hasChanges());
}

TEST_F(PickListRemoval, MergingWritersKeepsOneCreditPerRoleOfAComic)
{
    model::CBItem* jane = value(u"CreditPerson"_s, u"Jane Doe"_s);
    model::CBItem* janeToo = value(u"CreditPerson"_s, u"J. Doe"_s);
    model::CBCollectible* book = comic(u"Book"_s);
    // After the merge the two writer records would both say Jane Doe, role 1. One of them has to
    // go, while the artist record only changes its person: three credits become two, with roles 1
    // and 2.
    credit(context(), book, jane, 1);    // writer
    credit(context(), book, janeToo, 1); // writer again
    credit(context(), book, janeToo, 2); // artist
    settle();
    // The list is opened by the key Creator, but its values are CreditPerson objects. This is why
    // people are counted afterwards and not credit records.
    auto& controller = openManager(u"Creator"_s);
    selectNamed({u"Jane Doe"_s, u"J. Doe"_s});
    alerts.answers = {0};
    controller.doMerge(0);
    EXPECT_EQ(countOf(u"CreditPerson"_s), 1);
    const model::ObjectList credits = book->valueForKey(u"Creators").toObjects();
    ASSERT_EQ(credits.size(), 2);
    QList<qint64> roles;
    for (model::Reflectable* record : credits) {
        EXPECT_EQ(record->valueForKey(u"CreditPerson").toObject(), jane);
        roles << record->valueForKey(u"RoleID").toInt();
    }
    // The order of the credits is not part of what is checked, so the roles are sorted before they
    // are compared.
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles, (QList<qint64>{1, 2}));
    EXPECT_TRUE(book->getDirty());
}

TEST_F(PickListRemoval, ManyItemsOfADeletedOrMergedValueAreReadInAFewQueries)
{
    // Every comic that used the value gets a new search text, built from its stored long texts:
    // those are read for all the comics at once, not comic by comic.
    constexpr int kComics = 100;
    struct Case {
        const char* name;
        bool merge;
    };
    for (const Case& c : {Case{"delete", false}, Case{"merge", true}}) {
        SCOPED_TRACE(c.name);
        model::CBItem* many = value(u"Genre"_s, u"Many"_s);
        model::CBItem* kept = value(u"Genre"_s, u"Kept"_s);
        for (int i = 0; i < kComics; ++i) {
            model::CBCollectible* item = comic(u"Comic %1"_s.arg(i));
            item->setValueForKey(u"Plot", model::Value(u"A long plot %1"_s.arg(i)));
            item->setValueForKey(u"Genres", model::Value(model::ObjectList{many}));
        }
        settle();
        auto& controller = openManager(u"Genre"_s);
        // Both genres are selected in both cases. The merge moves the comics from Many to Kept, at
        // index 1; the deletion removes the two genres together. So 100 comics carry Kept after
        // the merge and none after the deletion.
        selectNamed({u"Many"_s, u"Kept"_s});
        alerts.answers = {c.merge ? 0 : 1}; // "Yes" either way
        {
            // The inner block limits the count to the step itself. The setup before it and the
            // fetches after it run queries of their own, which would blur the limit of 50 for 100
            // comics.
            const SelectCounter counter(context().store().mainConnection().handle());
            if (c.merge)
                controller.doMerge(1);
            else
                controller.removeLookupItemClicked();
            // The tables the step reads whole are a fixed few; one read per item would pass the
            // number of items.
            EXPECT_LE(counter.selects(), kComics / 2);
        }
        EXPECT_FALSE(context().hasChanges());
        int carryingKept = 0;
        for (model::Object* object : context().fetch({u"Comic"_s}).objects) {
            auto* item = dynamic_cast<model::CBCollectible*>(object);
            const model::ObjectList genres = item->valueForKey(u"Genres").toObjects();
            carryingKept += genres.contains(kept) ? 1 : 0;
            // Neither the titles nor the plots contain "Many", so finding the word would mean that
            // the text still holds the removed genre.
            EXPECT_FALSE(item->SearchText().contains(u"Many"_s))
                << item->SearchText().toStdString();
            EXPECT_TRUE(item->getDirty());
        }
        EXPECT_EQ(carryingKept, c.merge ? kComics : 0);
        // The next case starts from an empty collection.
        for (model::Object* object : context().fetch({u"Comic"_s}).objects)
            context().deleteObject(*object);
        for (model::Object* object : context().fetch({u"Genre"_s}).objects)
            context().deleteObject(*object);
        ASSERT_TRUE(context().save());
    }
}

TEST_F(PickListRemoval, DeletingAValueWritesEachOfItsItemsOnceAndNoOtherItem)
{
    // The stored values of a user-defined list drop the deleted id in the same save that takes
    // the value out of the search texts: one row write per item that used it.
    struct Case {
        const char* name;
        bool userDefined;
        int using_;
        int others;
    };
    // The last two numbers are the comics that hold the deleted value and those that hold the
    // other one. Six of ten shows that the number of writes follows the users of the value and not
    // the size of the collection.
    for (const Case& c : {Case{"genre, one of four", false, 1, 3},
                          Case{"user-defined list, one of four", true, 1, 3},
                          Case{"user-defined list, six of ten", true, 6, 4}}) {
        SCOPED_TRACE(c.name);
        const QString list = c.userDefined ? addUserDefinedList(u"Shelf"_s) : u"Genre"_s;
        const QString entity = c.userDefined ? u"UserDefinedLookupItem"_s : u"Genre"_s;
        model::CBItem* gone = value(entity, u"Topmost"_s);
        model::CBItem* kept = value(entity, u"Lowest"_s);
        if (c.userDefined) {
            for (model::CBItem* item : {gone, kept})
                item->setValueForKey(u"FieldMetaKey", model::Value(list));
        }
        ASSERT_TRUE(context().save());
        // For the Genre case this finds no user-defined field, and the result is left alone: it is
        // dereferenced only where the case is a user-defined list.
        const auto field = document->userDefinedFields().findUserDefinedFieldByMetaKey(list);
        for (int i = 0; i < c.using_ + c.others; ++i) {
            model::CBCollectible* book = comic(u"Book %1"_s.arg(i));
            // The first comics get Topmost and the rest Lowest. With six of ten, Book 0 to Book 5
            // are the ones that must be written. No comic is without a value, which the check of
            // the search texts relies on.
            const bool using_ = i < c.using_;
            if (c.userDefined)
                book->userDefinedValues().addUserDefinedValueFromString(
                    using_ ? u"Topmost"_s : u"Lowest"_s, *field);
            else
                book->setValueForKey(u"Genres",
                                     model::Value(model::ObjectList{using_ ? gone : kept}));
        }
        settle();
        auto& controller = openManager(list);
        selectNamed({u"Topmost"_s});
        alerts.answers = {1}; // Yes
        {
            // Statements and rows are counted apart. One UPDATE may cover several rows, so the
            // statements have an upper limit, while the trigger runs once per row and must match
            // exactly: more would mean a second write or an untouched comic written.
            const WriteCounter counter(context().store().mainConnection().handle(),
                                       {"UPDATE \"comic\"", "-- TRIGGER comic_search_au"});
            controller.removeLookupItemClicked();
            // Rows are counted by the trigger each row write fires: a statement may carry many.
            EXPECT_LE(counter.runs("UPDATE \"comic\""), c.using_);
            EXPECT_EQ(counter.runs("-- TRIGGER comic_search_au"), c.using_);
        }
        EXPECT_FALSE(context().hasChanges());
        const QString shownKey = UserDefinedKeys::displayKey(list);
        for (model::Object* object : context().fetch({u"Comic"_s}).objects) {
            auto* book = dynamic_cast<model::CBCollectible*>(object);
            EXPECT_FALSE(book->SearchText().contains(u"Topmost"_s));
            // Each comic had one of the two names, and Topmost is gone from the texts. A text
            // without Lowest therefore belongs to a comic that used the deleted value, and just
            // those must be marked and show nothing in the list.
            const bool used = !book->SearchText().contains(u"Lowest"_s);
            EXPECT_EQ(book->getDirty(), used);
            if (c.userDefined) {
                EXPECT_EQ(book->valueForKey(shownKey).toString(), used ? QString() : u"Lowest"_s);
            }
        }
        // The next case starts from an empty collection.
        for (const QString& name : {u"Comic"_s, entity})
            for (model::Object* object : context().fetch({name}).objects)
                context().deleteObject(*object);
        ASSERT_TRUE(context().save());
    }
}

TEST_F(PickListRemoval, ItemsShowTheNamesTheyHoldAfterADeleteOrMergeAndTheClose)
{
    // A publisher reaches its items directly, so the step itself reloads their texts; an owner
    // (a person) leaves them to the window's close. Either way what the items show after the
    // close is the name they hold, and an item the step did not touch keeps its own.
    struct Case {
        const char* name;
        const char* list;
        const char* key;
        bool merge;
        const char* moved;
    };
    // The last text is what the comic of Alpha Press shows at the end: Alpha after a merge,
    // nothing after a deletion. Publisher and owner go through the same steps, so one set of
    // checks serves both.
    for (const Case& c : {Case{"publisher merged", "Publisher", "publisherString", true, "Alpha"},
                          Case{"publisher deleted", "Publisher", "publisherString", false, ""},
                          Case{"owner merged", "Owner", "ownerString", true, "Alpha"},
                          Case{"owner deleted", "Owner", "ownerString", false, ""}}) {
        SCOPED_TRACE(c.name);
        const QString list = QString::fromLatin1(c.list);
        const QString key = QString::fromLatin1(c.key);
        model::CBItem* alpha = value(list, u"Alpha"_s);
        model::CBItem* press = value(list, u"Alpha Press"_s);
        model::CBItem* zeta = value(list, u"Zeta"_s);
        model::CBCollectible* kept = comic(u"Kept"_s);
        model::CBCollectible* moved = comic(u"Moved"_s);
        model::CBCollectible* other = comic(u"Other"_s);
        kept->setValueForKey(list, model::Value(alpha));
        moved->setValueForKey(list, model::Value(press));
        other->setValueForKey(list, model::Value(zeta));
        settle();
        // The name strings are filled before the step. Without that the comic might show no old
        // name at all, and the checks after the close could not tell a refreshed text from one
        // that was never loaded. The assertion below makes sure of the starting point.
        for (model::CBCollectible* item : {kept, moved, other})
            item->reloadTransients();
        ASSERT_EQ(moved->valueForKey(key).toString(), u"Alpha Press"_s);

        auto& controller = openManager(list);
        if (c.merge) {
            selectNamed({u"Alpha Press"_s, u"Alpha"_s});
            alerts.answers = {0}; // Yes
            controller.doMerge(1);
        } else {
            selectNamed({u"Alpha Press"_s});
            alerts.answers = {1}; // Yes
            controller.removeLookupItemClicked();
        }
        // Both branches take one value away, Alpha Press, so two of three are left whether it was
        // merged or deleted.
        ASSERT_EQ(countOf(list), 2);
        // The texts are read only after the close, since for an owner it is the close that
        // refreshes them. The empty list passes no numbers to store.
        controller.close({});
        EXPECT_EQ(kept->valueForKey(key).toString(), u"Alpha"_s);
        EXPECT_EQ(moved->valueForKey(key).toString(), QString::fromLatin1(c.moved));
        EXPECT_EQ(other->valueForKey(key).toString(), u"Zeta"_s);
        EXPECT_FALSE(context().hasChanges());
        // The next case starts from an empty collection.
        for (const QString& name : {u"Comic"_s, list})
            for (model::Object* object : context().fetch({name}).objects)
                context().deleteObject(*object);
        ASSERT_TRUE(context().save());
    }
}

// Six comics hold Top and two hold Upper, and Upper is merged into Top. The work has to follow the
// two that move: a merge that went through the items of the kept value as well would write eight
// rows.
TEST_F(PickListRemoval, MergingIntoAMuchUsedUserDefinedValueWritesOnlyTheItemsThatMove)
{
    // The kept value's own items hold nothing that merges: they are neither rewritten nor
    // written, however many they are.
    const QString list = addUserDefinedList(u"Shelf"_s);
    model::CBItem* top = value(u"UserDefinedLookupItem"_s, u"Top"_s);
    model::CBItem* upper = value(u"UserDefinedLookupItem"_s, u"Upper"_s);
    for (model::CBItem* item : {top, upper})
        item->setValueForKey(u"FieldMetaKey", model::Value(list));
    ASSERT_TRUE(context().save());
    const auto field = document->userDefinedFields().findUserDefinedFieldByMetaKey(list);
    ASSERT_TRUE(field.has_value());
    constexpr int kKept = 6;
    constexpr int kMoved = 2;
    for (int i = 0; i < kKept + kMoved; ++i)
        comic(u"Book %1"_s.arg(i))
            ->userDefinedValues()
            .addUserDefinedValueFromString(i < kKept ? u"Top"_s : u"Upper"_s, *field);
    settle();
    // The stored texts are kept by title before the merge. Comparing them afterwards shows that
    // the six comics of the kept value were not rewritten, not even into a different text with the
    // same meaning.
    QHash<QString, QString> storedBefore;
    for (model::Object* object : context().fetch({u"Comic"_s}).objects) {
        auto* book = dynamic_cast<model::CBCollectible*>(object);
        storedBefore.insert(book->valueForKey(u"Title").toString(),
                            book->storedUserDefinedValuesText());
    }

    auto& controller = openManager(list);
    selectNamed({u"Upper"_s, u"Top"_s});
    alerts.answers = {0}; // Yes
    {
        const WriteCounter counter(context().store().mainConnection().handle(),
                                   {"UPDATE \"comic\"", "-- TRIGGER comic_search_au"});
        // Upper was selected first, so index 1 is Top, the value that stays.
        controller.doMerge(1);
        EXPECT_LE(counter.runs("UPDATE \"comic\""), kMoved);
        EXPECT_EQ(counter.runs("-- TRIGGER comic_search_au"), kMoved);
    }
    EXPECT_FALSE(context().hasChanges());
    const QString shownKey = UserDefinedKeys::displayKey(list);
    for (model::Object* object : context().fetch({u"Comic"_s}).objects) {
        auto* book = dynamic_cast<model::CBCollectible*>(object);
        const QString title = book->valueForKey(u"Title").toString();
        SCOPED_TRACE(title.toStdString());
        EXPECT_EQ(book->valueForKey(shownKey).toString(), u"Top"_s);
        // The number in the title tells who had to move: "Book 7" gives 7, which is at least 6, so
        // it held Upper. "Book 5" gives 5 and held Top from the start, so it must be unmarked.
        const bool moved = title.section(u' ', 1).toInt() >= kKept;
        EXPECT_EQ(book->getDirty(), moved);
        if (!moved) {
            EXPECT_EQ(book->storedUserDefinedValuesText(), storedBefore.value(title));
        }
    }
}

TEST_F(PickListRemoval, MergeToMostUsedTakesTheLastOfTheMostUsed)
{
    const QStringList names = {u"Three"_s, u"FiveA"_s, u"FiveB"_s};
    // FiveA and FiveB tie at five uses, and the later of the two is kept. Three has fewer uses and
    // is merged with FiveA, which leaves a single row. The question names the chosen value, so the
    // choice can be read from its message.
    const QList<int> uses = {3, 5, 5};
    for (int i = 0; i < names.size(); ++i) {
        model::CBItem* genre = value(u"Genre"_s, names.at(i));
        for (int n = 0; n < uses.at(i); ++n)
            comic(names.at(i) + QString::number(n))
                ->setValueForKey(u"Genres", model::Value(model::ObjectList{genre}));
    }
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    selectNamed(names);
    alerts.answers = {0};
    controller.doMergeToMostUsed();
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(alerts.shown.at(0).message.endsWith(u"into item \"FiveB\"?"_s));
    EXPECT_EQ(shown(), QStringList{u"FiveB"_s});
}

TEST_F(PickListRemoval, MergedFrequenciesKeepTheSeriesOfBoth)
{
    model::CBItem* monthly = value(u"Frequency"_s, u"Monthly"_s);
    model::CBItem* weekly = value(u"Frequency"_s, u"Weekly"_s);
    model::CBItem* one = value(u"Series"_s, u"One"_s);
    model::CBItem* two = value(u"Series"_s, u"Two"_s);
    one->setValueForKey(u"Frequency", model::Value(monthly));
    two->setValueForKey(u"Frequency", model::Value(weekly));
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Frequency"_s);
    selectNamed({u"Weekly"_s, u"Monthly"_s});
    alerts.answers = {0};
    // The index follows the order of selection, Weekly and then Monthly, and not the order of the
    // table: 1 is Monthly. Its own series stays with it and the series of Weekly joins.
    controller.doMerge(1);
    EXPECT_EQ(one->valueForKey(u"Frequency").toObject(), monthly);
    EXPECT_EQ(two->valueForKey(u"Frequency").toObject(), monthly);
    EXPECT_EQ(countOf(u"Frequency"_s), 1);
}

TEST_F(PickListRemoval, AnsweringNoMergesNothingAndOneValueOffersNoMerge)
{
    value(u"Genre"_s, u"A"_s);
    value(u"Genre"_s, u"B"_s);
    ASSERT_TRUE(context().save());
    auto& controller = openManager(u"Genre"_s);
    selectNamed({u"A"_s});
    EXPECT_FALSE(controller.isMergeEnabled());
    selectNamed({u"A"_s, u"B"_s});
    // For a merge the second button is No. Both genres must still be there afterwards, although
    // the merge itself was allowed.
    alerts.answers = {1}; // No
    controller.doMerge(0);
    EXPECT_EQ(countOf(u"Genre"_s), 2);
}

TEST_F(PickListRemoval, CheckboxListValuesLeaveAndMergeInEveryItemsList)
{
    const QString metaKey = addUserDefinedList(u"Moods"_s, 6);
    for (const QString& name : {u"Calm"_s, u"Grim"_s, u"Wild"_s, u"Dark"_s})
        value(u"UserDefinedLookupItem"_s, name)
            ->setValueForKey(u"FieldMetaKey", model::Value(metaKey));
    ASSERT_TRUE(context().save());
    const auto field = document->userDefinedFields().findUserDefinedFieldByMetaKey(metaKey);
    ASSERT_TRUE(field.has_value());
    model::CBCollectible* book = comic(u"Book"_s);
    // An item of this list holds several values at once, given as one text with semicolons between
    // the names. Deleting or merging one of them must leave the others in place.
    book->userDefinedValues().addUserDefinedValueFromString(u"Calm;Grim;Wild"_s, *field);
    settle();
    const QString shownKey = UserDefinedKeys::displayKey(metaKey);
    // Reads the names from the comic anew at each call, so it can be used before and after every
    // step. The names are trimmed and sorted, because neither the spaces around the separator nor
    // the order of the values is checked here.
    const auto moods = [&] {
        QStringList names = book->valueForKey(shownKey).toString().split(u';', Qt::SkipEmptyParts);
        for (QString& name : names)
            name = name.trimmed();
        names.sort();
        return names;
    };
    ASSERT_EQ(moods(), (QStringList{u"Calm"_s, u"Grim"_s, u"Wild"_s}));

    auto& controller = openManager(metaKey);
    selectNamed({u"Grim"_s});
    alerts.answers = {1};
    controller.removeLookupItemClicked();
    EXPECT_EQ(alerts.shown.size(), 1);
    // The question names the list by its title, Moods, and not by its meta key.
    EXPECT_TRUE(alerts.shown.at(0).message.contains(u"all Moods fields"_s));
    EXPECT_EQ(moods(), (QStringList{u"Calm"_s, u"Wild"_s}));
    EXPECT_TRUE(book->getDirty());

    // Wild merged into Dark: the item names Dark in Wild's place.
    selectNamed({u"Wild"_s, u"Dark"_s});
    alerts.answers = {0};
    // Dark is at index 1 and stays. The comic did not hold it before, so the merge has to put it
    // into the list and not merely take Wild out; Calm is untouched by both steps.
    controller.doMerge(1);
    EXPECT_EQ(moods(), (QStringList{u"Calm"_s, u"Dark"_s}));
    EXPECT_EQ(shown(), (QStringList{u"Calm"_s, u"Dark"_s}));
}

TEST_F(PickListRemoval, MergingAListOfSectionsMovesTheSectionsValues)
{
    const QString metaKey = addUserDefinedList(u"Tone"_s, 1, u"9"_s);
    model::CBItem* light = value(u"UserDefinedLookupItem"_s, u"Light"_s);
    model::CBItem* bright = value(u"UserDefinedLookupItem"_s, u"Bright"_s);
    for (model::CBItem* item : {light, bright})
        item->setValueForKey(u"FieldMetaKey", model::Value(metaKey));
    model::CBCollectible* book = comic(u"Book"_s);
    auto* story = model::CBItem::newObjectWithEntityName(u"ComicStory"_s, context());
    // The section belongs to the comic and carries the value itself. The merge therefore has to
    // change the section's stored values, and to mark the comic, which holds no value of this
    // list.
    story->setValueForKey(u"Comic", model::Value(static_cast<model::Reflectable*>(book)));
    // The values and their meta key are saved before the section is given "Bright" by name, so
    // that the name can be matched to a value of the list.
    ASSERT_TRUE(context().save());
    const auto field = document->userDefinedFields().findUserDefinedFieldByMetaKey(metaKey);
    ASSERT_TRUE(field.has_value());
    story->userDefinedValues().addUserDefinedValueFromString(u"Bright"_s, *field);
    settle();
    const QString shownKey = UserDefinedKeys::displayKey(metaKey);
    ASSERT_EQ(story->valueForKey(shownKey).toString(), u"Bright"_s);

    auto& controller = openManager(metaKey);
    selectNamed({u"Bright"_s, u"Light"_s});
    alerts.answers = {0};
    controller.doMerge(1);
    EXPECT_EQ(shown(), QStringList{u"Light"_s});
    EXPECT_EQ(story->valueForKey(shownKey).toString(), u"Light"_s);
    // The section was changed, but the mark is expected on the comic it belongs to.
    EXPECT_TRUE(book->getDirty());
}

} // namespace
} // namespace cv::test
