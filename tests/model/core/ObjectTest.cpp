/*
 * Exercises model objects through three routes, typed setters, string keys and selector calls, and
 * checks that they agree on fields, inverses and reports. Each test gets a new context built from
 * the fixture classes, and the same context collects change entries that the tests count or read
 * by position. Building the starting objects can itself leave entries, so a test that counts
 * either clears the list or takes the size beforehand. The later tests cover lazily loaded
 * properties, the compact marks behind them, and undo steps collected by the sink the context was
 * given.
 */
#include "FixtureModel.h"

#include "model/core/FaultBits.h"
#include "model/core/KeyPath.h"
#include "support/model/HeapBytes.h"
#include "support/model/InMemoryContext.h"
#include "support/model/RecordingUndoSink.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using namespace cv::model;
using namespace cv::model::fixture;
using cv::model::test::InMemoryContext;
using cv::model::test::RecordingUndoSink;

namespace
{

class ObjectTest : public ::testing::Test
{
protected:
    // Declared before the context, which takes its address: members are built in declaration order
    // and destroyed in reverse, so the sink exists for the whole life of the context.
    RecordingUndoSink undo;
    InMemoryContext context{fixtureClasses(), &undo};

    // The title is set after insertion and through the setter, so a non-null title counts as a
    // change like any other. Tests that look at exact counts have to discount it.
    FxComic* comic(const QString& title)
    {
        auto* c = context.insert<FxComic>(u"Comic");
        c->setTitle(title);
        return c;
    }
    // The entity name is passed beside the type because one C++ class can serve several entities:
    // FxLookup is inserted below as both "Genre" and "Tag". Naming by key lets one helper serve
    // all of these types.
    template <class T>
    T* named(QStringView entity, const QString& name)
    {
        auto* o = context.insert<T>(entity);
        o->setValueForKey(u"DisplayName", name);
        return o;
    }
};

} // namespace

TEST_F(ObjectTest, KeyValueAccessThroughTheDescription)
{
    FxComic* c = comic(QStringLiteral("Harbor"));
    EXPECT_EQ(c->valueForKey(u"Title").toString(), u"Harbor");
    // The text is converted to the property's integer type by its leading number, so "2 copies" is
    // stored as 2.
    c->setValueForKey(u"CollectionStatus", QStringLiteral("2 copies"));
    EXPECT_EQ(c->m_collectionStatus, 2);
    c->setValueForKey(u"ReadIt", true);
    EXPECT_EQ(c->m_readIt, std::optional<bool>(true));
    // Nil empties the optional instead of storing false, which keeps "not answered" apart from
    // "no".
    c->setValueForKey(u"ReadIt", Value());
    EXPECT_FALSE(c->m_readIt.has_value());
    EXPECT_TRUE(c->valueForKey(u"ReadIt").isNil());
    // The two fields are written directly, and issueFull follows at once because it is computed on
    // reading: "12" and "b" give "12b".
    c->m_issue = QStringLiteral("12");
    c->m_issueExtension = QStringLiteral("b");
    EXPECT_EQ(c->valueForKey(u"issueFull").toString(), u"12b");
    c->setValueForKey(u"issueFull", QStringLiteral("x")); // read-only: ignored
    EXPECT_EQ(c->valueForKey(u"issueFull").toString(), u"12b");
}

TEST_F(ObjectTest, UnknownKeysReadNilAndWritesChangeNothing)
{
    FxComic* c = comic(QStringLiteral("Harbor"));
    const size_t changesBefore = context.changes.size();
    EXPECT_TRUE(c->valueForKey(u"NoSuchKey").isNil());
    // The new comic has no series, so the path meets nil at its first hop. In the next path the
    // first hop yields a string, which has no keys to follow; both read nil.
    EXPECT_TRUE(c->valueForKeyPath(u"Series.NoSuchKey").isNil());
    EXPECT_TRUE(c->valueForKeyPath(u"Title.Length").isNil());
    c->setValueForKey(u"NoSuchKey", 5);
    c->setValueForKeyPath(u"Series.DisplayName", QStringLiteral("x")); // nil hop
    c->setValueForKey(u"ItemDelegate", Value()); // a folded record cannot be replaced
    EXPECT_EQ(context.changes.size(), changesBefore);
    EXPECT_EQ(c->m_title, u"Harbor");
}

TEST_F(ObjectTest, PlainObjectsHaveKeyValueAccessToo)
{
    // Lives on the stack and belongs to no context, so conversion, computed keys and selectors
    // must work from the class description alone.
    FxResult r;
    r.setValueForKey(u"Title", QStringLiteral("Night"));
    r.setValueForKey(u"Score", QStringLiteral("17 points"));
    EXPECT_EQ(r.m_score, 17);
    EXPECT_EQ(r.valueForKey(u"displayTitle").toString(), u"NIGHT");
    EXPECT_TRUE(r.valueForKey(u"Missing").isNil());
    // The two layers of the result differ: a selector that ran but returns nothing gives an
    // engaged optional holding nil, while one the object does not answer to gives an empty
    // optional, as the add selector for the single-valued Title shows.
    EXPECT_EQ(r.perform(u"setTitle:", {QStringLiteral("Day")}), std::optional<Value>(Value()));
    EXPECT_EQ(r.m_title, u"Day");
    EXPECT_FALSE(r.perform(u"addTitleObject:", {1}).has_value());
}

TEST_F(ObjectTest, FunnelReportsOnlyRealChangesAndKeepsNilApartFromEmpty)
{
    FxComic* c = comic(QString());
    // Drops whatever the setup reported, so that the entries from here on can be addressed by
    // index.
    context.changes.clear();
    c->setTitle(QString());
    EXPECT_TRUE(context.changes.empty());
    // A null string and an empty one are different values here, so null to "" is a change with nil
    // as its old value. Writing "" again, by setter or by key, adds nothing.
    c->setTitle(QStringLiteral(""));
    // ASSERT rather than EXPECT, since indexing the list when it is too short would be undefined
    // behaviour.
    ASSERT_EQ(context.changes.size(), 1U);
    EXPECT_TRUE(context.changes[0].oldValue.isNil());
    c->setTitle(QStringLiteral(""));
    c->setValueForKey(u"Title", QStringLiteral(""));
    EXPECT_EQ(context.changes.size(), 1U);
    c->setValueForKey(u"Title", QStringLiteral("New"));
    ASSERT_EQ(context.changes.size(), 2U);
    EXPECT_EQ(context.changes[1].property->name, u"Title");
    EXPECT_EQ(context.changes[1].oldValue, Value(QStringLiteral("")));
    // The hook ran once for each reported change, null to "" and "" to "New". Clearing the
    // context's list does not reset this counter, so it also shows that the null title set by the
    // helper never reached the hook.
    EXPECT_EQ(c->didChangeCalls, 2);
}

TEST_F(ObjectTest, ChangesWithoutAContextSimplyApply)
{
    FxComic free;
    free.setTitle(QStringLiteral("Loose"));
    FxSeries series;
    // The inverse is maintained by the objects themselves: the series lists the comic although
    // neither has a context.
    free.setValueForKey(u"Series", Value(&series));
    EXPECT_EQ(free.m_series, &series);
    EXPECT_TRUE(series.m_comics.contains(&free));
}

TEST_F(ObjectTest, ToOneKeepsBothSidesConsistent)
{
    FxComic* a = comic(QStringLiteral("A"));
    FxComic* b = comic(QStringLiteral("B"));
    auto* s1 = named<FxSeries>(u"Series", QStringLiteral("One"));
    auto* s2 = named<FxSeries>(u"Series", QStringLiteral("Two"));
    // The result of perform is not looked at in this test, so a misspelt selector would show up
    // only in the expectations that follow.
    a->perform(u"setSeries:", {Value(s1)});
    b->setValueForKey(u"Series", Value(s1));
    // Members are compared as a vector, so the order of joining matters: a came first, then b.
    EXPECT_EQ(s1->m_comics.items(), (std::vector<Object*>{a, b}));
    a->setValueForKey(u"Series", Value(s2));
    EXPECT_EQ(s1->m_comics.items(), (std::vector<Object*>{b}));
    EXPECT_EQ(s2->m_comics.items(), (std::vector<Object*>{a}));
    // From the to-many side: moving b to s2 takes it out of s1.
    s2->perform(u"addComicsObject:", {Value(b)});
    EXPECT_EQ(b->m_series, s2);
    EXPECT_TRUE(s1->m_comics.isEmpty());
    s2->perform(u"removeComicsObject:", {Value(a)});
    EXPECT_EQ(a->m_series, nullptr);
    // An object of the wrong kind is no value of the relationship.
    auto* genre = named<FxLookup>(u"Genre", QStringLiteral("Crime"));
    // A value of the wrong class is ignored rather than treated as nil, so the earlier series s2
    // stays in place.
    b->setValueForKey(u"Series", Value(genre));
    EXPECT_EQ(b->m_series, s2);
}

TEST_F(ObjectTest, ManyToManyAndAliasedInversesStayConsistent)
{
    FxComic* a = comic(QStringLiteral("A"));
    FxComic* b = comic(QStringLiteral("B"));
    auto* crime = named<FxLookup>(u"Genre", QStringLiteral("Crime"));
    auto* signedTag = named<FxLookup>(u"Tag", QStringLiteral("Signed"));
    a->perform(u"addGenresObject:", {Value(crime)});
    // "Collectibles" and "Comics" name the same stored set, so a, added from the comic's side, and
    // b, added through the alias, end up together in m_comics.
    crime->perform(u"addCollectiblesObject:", {Value(b)}); // the alias of "Comics"
    EXPECT_EQ(crime->m_comics.items(), (std::vector<Object*>{a, b}));
    EXPECT_TRUE(b->m_genres.contains(crime));
    // A tag's inverse is the comic's "Tags", not "Genres".
    signedTag->perform(u"addComicsObject:", {Value(a)});
    EXPECT_TRUE(a->m_tags.contains(signedTag));
    EXPECT_FALSE(a->m_genres.contains(signedTag));
    a->perform(u"removeTagsObject:", {Value(signedTag)});
    EXPECT_TRUE(signedTag->m_comics.isEmpty());
    // Set-valued operations and whole-set writes.
    a->perform(u"removeGenres:", {Value(ObjectList{crime})});
    EXPECT_FALSE(crime->m_comics.contains(a));
    // Writing a list replaces the whole set, and each member dropped by it loses its inverse. With
    // a removed just above, b was the last comic of the genre.
    b->setValueForKey(u"Genres", Value(ObjectList{}));
    EXPECT_TRUE(crime->m_comics.isEmpty());
    // Adding twice changes nothing and reports nothing.
    a->perform(u"addGenresObject:", {Value(crime)});
    const size_t reports = context.changes.size();
    a->perform(u"addGenresObject:", {Value(crime)});
    EXPECT_EQ(context.changes.size(), reports);
}

TEST_F(ObjectTest, OneToOneMovesThePartner)
{
    FxComic* a = comic(QStringLiteral("A"));
    FxComic* b = comic(QStringLiteral("B"));
    auto* loan = context.insert<FxLoan>(u"Loan");
    loan->setValueForKey(u"ComicLast", Value(a));
    EXPECT_EQ(a->m_lastLoan, loan);
    // The loan can have one partner only, so giving it to b must also clear a's pointer. Otherwise
    // a and b would both claim the same loan.
    b->setValueForKey(u"LastLoan", Value(loan));
    EXPECT_EQ(loan->m_lastOf, b);
    EXPECT_EQ(a->m_lastLoan, nullptr);
    EXPECT_EQ(loan->valueForKey(u"CollectibleLast").toObject(), b);
}

TEST_F(ObjectTest, BothSidesOfARelationshipChangeAreReported)
{
    FxComic* a = comic(QStringLiteral("A"));
    auto* s = named<FxSeries>(u"Series", QStringLiteral("One"));
    context.changes.clear();
    a->setValueForKey(u"Series", Value(s));
    // One assignment yields two entries, the side that was written first and then its inverse. The
    // to-one entry carries the old value, while the to-many entry names the member and whether it
    // was added.
    ASSERT_EQ(context.changes.size(), 2U);
    EXPECT_EQ(context.changes[0].object, a);
    EXPECT_TRUE(context.changes[0].oldValue.isNil());
    EXPECT_EQ(context.changes[1].object, s);
    EXPECT_EQ(context.changes[1].member, a);
    EXPECT_TRUE(context.changes[1].added);
}

TEST_F(ObjectTest, FaultsAreFulfilledOnFirstRead)
{
    FxComic* c = comic(QStringLiteral("A"));
    const PropertyInfo& text = *c->propertyNamed(u"searchText");
    // The loader stores through setPrimitiveValue, which bypasses change reporting. An ordinary
    // setter here would make a mere read look like an edit.
    context.faultLoader = [](Object& o, const PropertyInfo& p) {
        o.setPrimitiveValue(p, QStringLiteral("loaded text"));
    };
    c->setFault(text, true);
    const size_t changes = context.changes.size();
    // The path reaches the same text as the plain key "searchText". The first read runs the loader
    // and clears the mark, so the second finds the value in place and the fulfilled count stays at
    // 1.
    EXPECT_EQ(c->valueForKeyPath(u"SearchString.SearchString").toString(), u"loaded text");
    EXPECT_EQ(c->valueForKey(u"searchText").toString(), u"loaded text");
    EXPECT_EQ(context.faultsFulfilled, 1);
    EXPECT_EQ(context.changes.size(), changes); // loading is no change
    EXPECT_FALSE(c->isFault(text));
}

// A loaded row's unread lists and long texts are marked in the object itself: marking a large
// table's objects keeps no heap block per object. Marks past the object's room (a class of many
// properties) are kept exactly as well, and clearing the last mark leaves none.
TEST_F(ObjectTest, FaultMarksKeepNoHeapPerObjectAndEveryIndexExactly)
{
    constexpr int kObjects = 1000;
    std::vector<FxComic*> comics;
    for (int i = 0; i < kObjects; ++i)
        comics.push_back(comic(QString::number(i)));
    // Marks indexes 1 and 3 in the first word and index 127, the top bit of the second (64 + 63).
    const std::array<std::uint64_t, 2> unread{0b1010, std::uint64_t{1} << 63};
    // Measured after all comics exist, so that only the cost of marking them is counted.
    const std::size_t before = cv::test::heapBytesInUse();
    for (FxComic* c : comics)
        c->setFaultWords(unread);
    const std::size_t after = cv::test::heapBytesInUse();
    // Allows less than 8 bytes per object on average, 8000 in total, which leaves room for
    // unrelated noise but not for a block each. The comparison first guards against unsigned
    // wrap-around when the heap has shrunk.
    EXPECT_LT(after > before ? after - before : 0, std::size_t(kObjects) * 8);
    const PropertyInfo& text = *comics.front()->propertyNamed(u"searchText");
    const auto index = std::size_t(text.index);
    // The range check must come first, because an index of 128 or more would read past the two
    // words. Index 3, for example, is bit 3 of word 0 and is marked.
    EXPECT_EQ(comics.front()->isFault(text), index < 128 && (unread[index / 64] >> (index % 64)) & 1);

    // The sets sit on both sides of the word boundaries at 64 and 128 and also reach far beyond
    // them, in unsorted and mixed combinations.
    for (const std::set<std::size_t>& marked :
         {std::set<std::size_t>{0}, {63, 64}, {127}, {128, 5}, {300, 0, 129}, {64, 700}}) {
        FaultBits bits;
        for (std::size_t index : marked)
            bits.set(index);
        // Every index up to 799 is tested, not just the marked ones, so a mark that spills into
        // another position is caught as well.
        for (std::size_t index = 0; index < 800; ++index)
            EXPECT_EQ(bits.test(index), marked.count(index) == 1) << index;
        EXPECT_FALSE(bits.none());
        for (std::size_t index : marked)
            bits.reset(index);
        EXPECT_TRUE(bits.none()) << *marked.rbegin();
        // Reuses the emptied object. The value 4 is bit 2 of the third word, so the mark lands on
        // 2 * 64 + 2 = 130.
        const std::array<std::uint64_t, 3> words{0, 0, 4};
        bits.setWords(words);
        EXPECT_TRUE(bits.test(130));
        bits.reset(130);
        EXPECT_TRUE(bits.none());
    }
}

TEST_F(ObjectTest, ChangesAreRecordedForUndoWhileRegistrationIsOn)
{
    FxComic* c = comic(QStringLiteral("A"));
    auto* s = named<FxSeries>(u"Series", QStringLiteral("One"));
    // Forgets the steps from inserting and naming the objects, so that the group below is the only
    // one.
    undo.clear();
    undo.beginGroup();
    undo.setActionName(QStringLiteral("Edit"));
    c->setTitle(QStringLiteral("B"));
    c->setValueForKey(u"Series", Value(s));
    undo.endGroup();
    ASSERT_EQ(undo.groups.size(), 1U);
    EXPECT_EQ(undo.groups[0].actionName, u"Edit");
    // One title and one relationship make two steps, although assigning the series also alters the
    // series' own list.
    EXPECT_EQ(undo.stepCount(), 2U);
    // While registration is off the title moves from B to C without a step, so the next recorded
    // change has C as its old value.
    undo.enabled = false;
    c->setTitle(QStringLiteral("C"));
    EXPECT_EQ(undo.stepCount(), 2U);
    undo.enabled = true;
    c->setTitle(QStringLiteral("B"));
    undo.undoLast(); // B → C
    EXPECT_EQ(c->m_title, u"C");
    // Undoing restores recorded old values rather than reversing from the current one: the title
    // is C at this point, yet the group puts back A.
    undo.undoLast(); // the group: title back to A, no series
    EXPECT_EQ(c->m_title, u"A");
    EXPECT_EQ(c->m_series, nullptr);
    EXPECT_TRUE(s->m_comics.isEmpty());
}

TEST_F(ObjectTest, TransientsGoThroughTheFunnel)
{
    FxComic* c = comic(QStringLiteral("A"));
    context.changes.clear();
    // A property of the transient kind is reported like a stored one, so observers of the context
    // see it change too.
    c->setValueForKey(u"seriesString", QStringLiteral("Night"));
    ASSERT_EQ(context.changes.size(), 1U);
    EXPECT_EQ(context.changes[0].property->kind, PropertyKind::Transient);
}
