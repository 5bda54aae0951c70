/*
 * Reads, writes and visits dotted key paths over a small linked collection. A path starts at one
 * object or a list and follows its keys hop by hop: a to-one hop gives a single value or nil,
 * while a to-many hop fans out and merges the results without duplicates. Each test builds its own
 * Library, so a write in one cannot disturb the values another expects.
 */
#include "Library.h"

#include "model/core/KeyPath.h"

#include <gtest/gtest.h>

using namespace cv::model;
using namespace cv::model::fixture;

TEST(KeyPath, HopsThroughToOneAndFoldedRecords)
{
    Library lib;
    EXPECT_EQ(KeyPath(u"Series.DisplayName").evaluate(*lib.first).toString(), u"Harbor");
    EXPECT_EQ(KeyPath(u"Series.Frequency.Delegate.DisplayName").evaluate(*lib.first).toString(),
              u"Weekly");
    EXPECT_EQ(lib.crime->valueForKeyPath(u"Delegate.DisplayName"),
              lib.crime->valueForKey(u"DisplayName"));
    EXPECT_EQ(lib.first->valueForKeyPath(u"ItemDelegate.UniqueID"),
              lib.first->valueForKey(u"UniqueID"));
    EXPECT_EQ(lib.first->valueForKeyPath(u"SearchString.SearchString").toString(),
              u"café noir harbor ann writer");
    EXPECT_TRUE(KeyPath(u"Series.DisplayName").evaluate(*lib.third).isNil());
}

TEST(KeyPath, ToManyHopsFlattenIntoDistinctMembers)
{
    Library lib;
    // Two comics sharing a character: the person appears once.
    const Value people =
        KeyPath(u"Characters.CharacterPerson").evaluate(Value(ObjectList{lib.first, lib.second}));
    // Each comic has its own character record, but both records point at the same person, so two
    // hops merge into one result.
    EXPECT_EQ(people.toObjects(), ObjectList{lib.hero});
    const Value viaSeries = KeyPath(u"Comics.Characters.CharacterPerson").evaluate(*lib.harbor);
    EXPECT_EQ(viaSeries.toObjects(), ObjectList{lib.hero});
    // Scalars flatten too, distinct by value, in first-met order.
    EXPECT_EQ(KeyPath(u"Creators.RoleID").evaluate(*lib.first).toValueList(), (ValueList{1, 3}));
    // The two credits differ in role but share a person, so the roles give 1 and 3 while the name
    // comes out once.
    EXPECT_EQ(KeyPath(u"Creators.CreditPerson.DisplayName").evaluate(*lib.first).toValueList(),
              ValueList{QStringLiteral("Ann Writer")});
    EXPECT_EQ(KeyPath(u"Comics.Title").evaluate(*lib.harbor).toValueList(),
              (ValueList{QStringLiteral("Café Noir"), QStringLiteral("The Silent HARBOR")}));
}

TEST(KeyPath, CountAndAliasesOfInverses)
{
    Library lib;
    EXPECT_EQ(KeyPath(u"Creators.@count").evaluate(*lib.first), Value(2));
    // An empty to-many counts as 0, not as nil.
    EXPECT_EQ(KeyPath(u"Creators.@count").evaluate(*lib.third), Value(0));
    // Counts the character records, one per comic, and not the single person behind them.
    EXPECT_EQ(KeyPath(u"Comics.Characters.@count").evaluate(*lib.harbor), Value(2));
    EXPECT_EQ(KeyPath(u"Collectibles.@count").evaluate(*lib.crime), Value(1));
    EXPECT_EQ(KeyPath(u"BaseBookCollectibles.Title").evaluate(*lib.crime).toValueList(),
              ValueList{QStringLiteral("Café Noir")});
}

TEST(KeyPath, WritesAtTheEndOfThePath)
{
    Library lib;
    KeyPath(u"Series.Delegate.DisplayName").set(*lib.first, QStringLiteral("Bay"));
    EXPECT_EQ(lib.harbor->m_displayName, u"Bay");
    KeyPath(u"Series.DisplayName").set(*lib.third, QStringLiteral("x")); // nil hop: nothing
    KeyPath(u"Comics.Title").set(*lib.harbor, QStringLiteral("x"));      // collection: nothing
    EXPECT_EQ(lib.first->m_title, u"Café Noir");
}

TEST(KeyPath, VisitStopsEarly)
{
    Library lib;
    int seen = 0;
    // The comic has two credits, so a visit that ignored the false result would bring `seen` to 2.
    const bool completed = KeyPath(u"Creators.RoleID").visit(*lib.first, [&](const Value&) {
        ++seen;
        return false;
    });
    EXPECT_FALSE(completed);
    EXPECT_EQ(seen, 1);
}
