/*
 * Puts value comparison, sorting by descriptors and the collection queries through their edge
 * cases. One table of awkward values goes through three comparators, pair by pair and triple by
 * triple, to show that each gives an order std::sort can work with. Smaller checks then fix the
 * sign of single comparisons and the names that select a comparator. The last two tests each build
 * their own Library and hand its three comics to the sorting and query functions, so expected
 * results depend on what that fixture puts into them.
 */
#include "Library.h"

#include "model/core/CollectionHelpers.h"
#include "model/core/SortDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace cv::model;
using namespace cv::model::fixture;

namespace
{

// Mixes types and near-equal values on purpose, since an ordering tends to lose transitivity where
// two rules meet, such as number against text or integer against double. The nil entry has to
// stay: the test that sorts this table expects it in front.
ValueList comparatorTable()
{
    // Compared through double, 2^53 + 1 would round to 2^53. Both 2^53 and 2^53 + 1 would then
    // equal the double 2^53 while differing from each other, and equivalence would no longer be
    // transitive.
    return {Value(),
            QStringLiteral(""),
            QStringLiteral("[None]"),
            QStringLiteral("[none]"),
            QStringLiteral("issue 2"),
            QStringLiteral("Issue 10"),
            QStringLiteral("Issue 010"),
            QStringLiteral("issue 10"),
            QStringLiteral("10"),
            QStringLiteral("9"),
            QStringLiteral("abc"),
            QStringLiteral("ABC"),
            QStringLiteral("Ärger"),
            QStringLiteral(" x"),
            Value(3),
            Value(2.5),
            Value(true),
            Value(std::nan("")),
            Value(qint64(1) << 53), // beyond 2^53 a double cannot tell integers apart
            Value((qint64(1) << 53) + 1),
            Value(double(qint64(1) << 53)),
            Value(double((qint64(1) << 53) + 2)),
            Value(std::numeric_limits<qint64>::max()),
            Value(9223372036854775808.0),
            Value(-std::numeric_limits<double>::infinity()),
            Value(QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC)),
            Value(ValueList{1, 2})};
}

} // namespace

// Irreflexivity, asymmetry, transitivity and transitivity of equivalence over every triple:
// the conditions under which std::sort is defined.
TEST(SortDescriptor, EveryComparatorIsAStrictWeakOrdering)
{
    const ValueList values = comparatorTable();
    for (Comparator comparator : {Comparator::Compare, Comparator::CaseInsensitiveCompare,
                                  Comparator::AlphaNumericCompare}) {
        auto less = [&](const Value& a, const Value& b) {
            return compareValues(a, b, comparator) < 0;
        };
        // Neither value goes before the other. This is the equivalence std::sort derives from
        // `less`, not operator==.
        auto equivalent = [&](const Value& a, const Value& b) {
            return !less(a, b) && !less(b, a);
        };
        for (const Value& a : values) {
            EXPECT_FALSE(less(a, a));
            // Holds for NaN too, although NaN == NaN is false for plain doubles.
            EXPECT_EQ(compareValues(a, a, comparator), 0);
            for (const Value& b : values) {
                // Asks for the exact negative, so a comparator answering 2 one way and -1 the
                // other fails even though its signs agree.
                EXPECT_EQ(compareValues(a, b, comparator), -compareValues(b, a, comparator));
                for (const Value& c : values) {
                    if (less(a, b) && less(b, c)) {
                        EXPECT_TRUE(less(a, c));
                    }
                    if (equivalent(a, b) && equivalent(b, c)) {
                        EXPECT_TRUE(equivalent(a, c));
                    }
                }
            }
        }
        ValueList sorted = values;
        std::sort(sorted.begin(), sorted.end(), less);
        // Nil goes before every other value, whichever comparator sorts.
        EXPECT_TRUE(sorted.front().isNil());
    }
}

TEST(SortDescriptor, NamedComparatorsOrderAsExpected)
{
    auto order = [](const Value& a, const Value& b, Comparator c) {
        return compareValues(a, b, c);
    };
    const Comparator alpha = Comparator::AlphaNumericCompare;
    EXPECT_LT(order(QStringLiteral("[None]"), QStringLiteral(""), alpha), 0);
    EXPECT_LT(order(QStringLiteral("issue 2"), QStringLiteral("Issue 10"), alpha), 0);
    // Either difference gives this sign: 'i' (0x69) follows 'I' (0x49), and '2' follows '1'.
    // Reading the digits as numbers, 2 before 10, is what turns the result round in the check
    // above.
    EXPECT_GT(order(QStringLiteral("issue 2"), QStringLiteral("Issue 10"), Comparator::Compare), 0);
    EXPECT_EQ(
        order(QStringLiteral("abc"), QStringLiteral("ABC"), Comparator::CaseInsensitiveCompare), 0);
    EXPECT_LT(order(Value(), QStringLiteral(""), Comparator::Compare), 0);
    // As text, "10" would go before "2".
    EXPECT_LT(order(Value(2), Value(10), Comparator::Compare), 0);
    EXPECT_EQ(SortDescriptor::comparatorNamed(u"alphaNumericCompare:"), alpha);
    EXPECT_EQ(SortDescriptor::comparatorNamed(u"caseInsensitiveCompare:"),
              Comparator::CaseInsensitiveCompare);
    EXPECT_EQ(SortDescriptor::comparatorNamed(u"compare:"), Comparator::Compare);
    // An unknown name yields an empty optional, not a default comparator.
    EXPECT_FALSE(SortDescriptor::comparatorNamed(u"localizedCompare:").has_value());
}

TEST(SortDescriptor, SortsObjectsByKeyPathsAndDirections)
{
    Library lib;
    const ObjectList comics{lib.third, lib.second, lib.first};
    const ObjectList byTitle = arraySortedByDescriptors(
        comics, {SortDescriptor(u"Title", true, Comparator::AlphaNumericCompare)});
    EXPECT_EQ(byTitle, (ObjectList{lib.third, lib.first, lib.second}));
    // The first descriptor decides, going down through the names of the series; the status matters
    // just for comics that tie on it. The key path leads from the comic to its series.
    const ObjectList bySeriesThenStatus =
        arraySortedByDescriptors(comics, {SortDescriptor(u"Series.DisplayName", false),
                                          SortDescriptor(u"CollectionStatus")});
    EXPECT_EQ(bySeriesThenStatus, (ObjectList{lib.second, lib.first, lib.third}));
}

TEST(CollectionHelpers, QueriesByKey)
{
    Library lib;
    FxLookup* other = lib.lookup<FxLookup>(u"Genre", QStringLiteral("Drama"));
    // `first` already has the crime genre from the fixture, which is why the queries below find it
    // there.
    lib.second->perform(u"addGenresObject:", {Value(lib.crime)});
    lib.second->perform(u"addGenresObject:", {Value(other)});
    lib.third->perform(u"addGenresObject:", {Value(other)});
    const ObjectList all{lib.first, lib.second, lib.third};
    const Value crime(lib.crime);

    EXPECT_EQ(arrayOfObjectsContainingObject(all, crime, u"Genres"),
              (ObjectList{lib.first, lib.second}));
    EXPECT_EQ(objectContainingObject(all, QStringLiteral("The Silent HARBOR"), u"Title"),
              lib.second);
    // Looking for nil, or under an empty key, finds nothing.
    EXPECT_EQ(objectContainingObject(all, Value(), u"Title"), nullptr);
    EXPECT_EQ(objectContainingObject(all, crime, u""), nullptr);
    // {A}, {A, B}, {B} → mixed; {A}, {A, B} → all; none; empty.
    EXPECT_EQ(containsObject(all, crime, u"Genres"), Containment::Mixed);
    EXPECT_EQ(containsObject({lib.first, lib.second}, crime, u"Genres"), Containment::All);
    EXPECT_EQ(containsObject({lib.third}, crime, u"Genres"), Containment::None);
    // An empty list counts as None, not as All.
    EXPECT_EQ(containsObject({}, crime, u"Genres"), Containment::None);
    EXPECT_EQ(containsObject(all, Value(), u"Genres"), Containment::None);

    // Ranks count up from 5 in list order: 5 for `first`, 6 for `second`, 7 for `third`.
    reassignRankToObjectsAtKeyPath(all, u"CollectionStatus", 5);
    EXPECT_EQ(lib.first->m_collectionStatus, 5);
    EXPECT_EQ(lib.third->m_collectionStatus, 7);
}
