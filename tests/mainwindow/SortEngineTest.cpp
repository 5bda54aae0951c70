/*
 * Tests the row order of SortEngine, both through compare() and through sortedOrder(), which must
 * agree. One test checks the algebra of the comparison over every triple of a small mixed set, one
 * lists expected orders by hand, and one sorts a large random set in different ways. Rows are
 * built by item() and folder(), and idsInOrder() turns the resulting indexes into ids that are
 * easy to compare.
 */
#include "mainwindow/SortEngine.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using cv::mainwindow::SortEngine;
using cv::mainwindow::SortKey;
using cv::mainwindow::SortRow;
using cv::model::Comparator;
using cv::model::Value;

namespace
{

SortRow item(qint64 id, std::vector<Value> keys)
{
    return SortRow{{keys.begin(), keys.end()}, id, false};
}

// Folders share the id 0, so their place in the input is what tells them apart.
SortRow folder(std::vector<Value> keys = {})
{
    return SortRow{{keys.begin(), keys.end()}, 0, true};
}

// A folder at index i appears as -1 - i, so index 1 gives -2. The result is below zero even for
// index 0 and can't be mistaken for an item's id.
std::vector<qint64> idsInOrder(const SortEngine& engine, const std::vector<SortRow>& rows)
{
    std::vector<qint64> ids;
    for (const qsizetype i : engine.sortedOrder(rows))
        ids.push_back(rows[std::size_t(i)].isFolder ? -1 - i : rows[std::size_t(i)].uniqueID);
    return ids;
}

// Every kind a key path can yield, gaps included, with repeated values and repeated UniqueIDs.
std::vector<SortRow> mixedRows()
{
    // Used twice below, so that equal dates occur as well.
    const QDateTime day(QDate(2024, 12, 30), QTime(0, 0), Qt::UTC);
    const std::vector<Value> values = {Value(),
                                       Value(),
                                       0,
                                       1,
                                       2.5,
                                       std::nan(""),
                                       true,
                                       false,
                                       "10",
                                       "9",
                                       "Issue 10",
                                       "issue 9",
                                       "[None]",
                                       "",
                                       day,
                                       day,
                                       -7,
                                       1e300,
                                       "Issue 10",
                                       Value(),
                                       qint64(1) << 53,
                                       double(qint64(1) << 53)};
    std::vector<SortRow> rows;
    // Ids repeat after 7 rows. The second key steps through the values by 5, which shares no
    // factor with their count of 22, so each value appears once there too, paired differently: row
    // 5 has NaN first and values[3], the number 1, second.
    for (std::size_t i = 0; i < values.size(); ++i)
        rows.push_back(item(qint64(i % 7), {values[i], values[(i * 5) % values.size()]}));
    // One folder with a number, one without keys and one with a text, to show whether keys disturb
    // the order of folders.
    rows.push_back(folder({1}));
    rows.push_back(folder());
    rows.push_back(folder({"a"}));
    return rows;
}

} // namespace

TEST(SortEngine, ComparatorsFormAStrictWeakOrderOverGapsKindsAndFolders)
{
    const std::vector<SortRow> rows = mixedRows();
    for (const Comparator comparator : {Comparator::Compare, Comparator::CaseInsensitiveCompare,
                                        Comparator::AlphaNumericCompare}) {
        for (const bool ascending : {true, false}) {
            // Two keys with the same comparator in opposite directions, so each engine sorts both
            // up and down.
            const SortEngine engine({{comparator, ascending}, {comparator, !ascending}});
            const auto less = [&](const SortRow& a, const SortRow& b) {
                return engine.compare(a, b) < 0;
            };
            // Neither row comes before the other, which is how a sort recognises equal rows.
            const auto same = [&](const SortRow& a, const SortRow& b) {
                return !less(a, b) && !less(b, a);
            };
            // The sort's own fast path agrees with the comparison, and keeps equal rows in order.
            const std::vector<qsizetype> order = engine.sortedOrder(rows);
            for (std::size_t i = 1; i < order.size(); ++i) {
                const SortRow& previous = rows[std::size_t(order[i - 1])];
                const SortRow& next = rows[std::size_t(order[i])];
                ASSERT_LE(engine.compare(previous, next), 0) << i;
                // For rows that compare equal, the smaller input index must come first, so
                // sortedOrder has to be stable.
                if (engine.compare(previous, next) == 0) {
                    ASSERT_LT(order[i - 1], order[i]) << i;
                }
            }
            for (const SortRow& a : rows) {
                ASSERT_FALSE(less(a, a));
                for (const SortRow& b : rows) {
                    // Demands the exact negative, not just the opposite sign, so both directions
                    // must return the same magnitude.
                    ASSERT_EQ(engine.compare(a, b), -engine.compare(b, a));
                    for (const SortRow& c : rows) {
                        if (less(a, b) && less(b, c)) {
                            ASSERT_TRUE(less(a, c)) << int(comparator) << ascending;
                        }
                        // Equality has to carry over as well. NaN is the hard case: with plain <
                        // it would equal both 0 and 1, which aren't equal to each other, and a
                        // sort could then give any order.
                        if (same(a, b) && same(b, c)) {
                            ASSERT_TRUE(same(a, c)) << int(comparator) << ascending;
                        }
                    }
                }
            }
        }
    }
}

TEST(SortEngine, OrderTable)
{
    const struct {
        const char* what;
        std::vector<SortKey> keys;
        std::vector<SortRow> rows;
        // Missing values lead in both directions, and a row with no keys counts as missing too.
        // Ties fall back to the lower id even when descending. In the folder case the folders sit
        // at indexes 1, 3 and 4, hence -2, -4, -5, although their texts "z" and "a" would sort the
        // other way.
        std::vector<qint64> expectedIds; // folders as -1 - their input index
    } cases[] = {
        {"missing first, ascending",
         {{Comparator::Compare, true}},
         {item(1, {3}), item(2, {Value()}), item(3, {1}), item(4, {})},
         {2, 4, 3, 1}},
        {"missing still first, descending",
         {{Comparator::Compare, false}},
         {item(1, {3}), item(2, {Value()}), item(3, {1}), item(4, {})},
         {2, 4, 1, 3}},
        {"ties by UniqueID whatever the direction",
         {{Comparator::Compare, false}},
         {item(9, {1}), item(5, {1}), item(7, {Value()}), item(6, {Value()})},
         {6, 7, 5, 9}},
        {"folders first, in the tree's order",
         {{Comparator::AlphaNumericCompare, true}},
         {item(1, {"b"}), folder({"z"}), item(2, {"a"}), folder({"a"}), folder()},
         {-2, -4, -5, 2, 1}},
        {"numbers inside texts",
         {{Comparator::AlphaNumericCompare, true}},
         {item(1, {"Issue 10"}), item(2, {"issue 9"}), item(3, {"[None]"}), item(4, {"Issue 9a"})},
         {3, 2, 4, 1}},
        {"kinds in a fixed order: numbers, texts, dates",
         {{Comparator::Compare, true}},
         {item(1, {QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC)}), item(2, {"2"}),
          item(3, {2.5}), item(4, {true})},
         {4, 3, 2, 1}},
        {"a sort set: second key decides ties of the first",
         {{Comparator::CaseInsensitiveCompare, true}, {Comparator::Compare, false}},
         {item(1, {"b", 1}), item(2, {"A", 1}), item(3, {"a", 5}), item(4, {"B", Value()})},
         {3, 2, 4, 1}},
    };
    // Prints the case's description on a mismatch and goes on with the remaining cases.
    for (const auto& c : cases)
        EXPECT_EQ(idsInOrder(SortEngine(c.keys), c.rows), c.expectedIds) << c.what;
}

TEST(SortEngine, TwoSortsOfTenThousandGappyRowsAgree)
{
    std::mt19937 random(20241230);
    std::uniform_int_distribution<int> pick(0, 99);
    std::vector<SortRow> rows;
    for (qint64 id = 1; id <= 10000; ++id) {
        std::vector<Value> keys;
        for (int k = 0; k < 2; ++k) {
            // Out of 100 values, 30 give a gap, 25 a whole number from 0 to 6, 15 a fraction from
            // 5.5 to 6.9 and 30 a text. So few distinct values make many ties, some of them across
            // number types: 34 gives 6 and 60 gives 6.0.
            const int p = pick(random);
            if (p < 30)
                keys.emplace_back(); // a gap
            else if (p < 55)
                keys.emplace_back(p % 7);
            else if (p < 70)
                keys.emplace_back(p / 10.0);
            else
                keys.emplace_back(QStringLiteral("Issue %1").arg(p % 12));
        }
        rows.push_back(item(id, std::move(keys)));
        // Adds ten folders, spread evenly through the items.
        if (id % 1000 == 0)
            rows.push_back(folder());
    }
    const SortEngine engine(
        {{Comparator::AlphaNumericCompare, false}, {Comparator::Compare, true}});

    const std::vector<qint64> first = idsInOrder(engine, rows);
    // Ids travel with their rows, so the shuffled input must still lead to the same sequence of
    // items.
    std::vector<SortRow> shuffled = rows;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<qint64> second = idsInOrder(engine, shuffled);
    // Folders carry their position, not an id: compare the items only.
    std::erase_if(second, [](qint64 id) { return id < 0; });
    std::vector<qint64> firstItems = first;
    std::erase_if(firstItems, [](qint64 id) { return id < 0; });
    EXPECT_EQ(firstItems, second);
    // All ten folders stand in front, even though the first key sorts descending.
    EXPECT_EQ(std::count_if(first.begin(), first.begin() + 10, [](qint64 id) { return id < 0; }),
              10);

    // The order is total over items, so even the unstable std::sort gives the same result.
    std::vector<SortRow> items(rows);
    // Folders have no id to break a tie, so an unstable sort could put them in any order.
    std::erase_if(items, [](const SortRow& r) { return r.isFolder; });
    // std::sort requires a strict weak order; the first test checks that property for compare() on
    // a smaller set.
    std::sort(items.begin(), items.end(),
              [&](const SortRow& a, const SortRow& b) { return engine.compare(a, b) < 0; });
    std::vector<qint64> unstable;
    for (const SortRow& r : items)
        unstable.push_back(r.uniqueID);
    EXPECT_EQ(unstable, firstItems);
}
