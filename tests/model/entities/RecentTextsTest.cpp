// The table a command over many items keeps of what texts gave: texts met again are found while
// they are among the most recent, whatever the number met before.

#include "model/entities/RecentTexts.h"

#include <gtest/gtest.h>

#include <optional>

using cv::model::RecentTexts;
using namespace Qt::StringLiterals;

namespace
{

using Table = RecentTexts<QString, QString>;

QString nth(qsizetype n)
{
    return u"Row %1"_s.arg(n);
}

// Meets texts 0 .. cycle-1 in turn, `rounds` times, as a command over items whose values repeat
// every `cycle` items does; answers how many of the texts met were found.
qsizetype foundCycling(Table& table, qsizetype cycle, int rounds)
{
    qsizetype found = 0;
    for (int round = 0; round < rounds; ++round)
        for (qsizetype n = 0; n < cycle; ++n) {
            if (table.find(nth(n)))
                ++found;
            else
                table.keep(nth(n), nth(n).toUpper());
        }
    return found;
}

} // namespace

// Forgetting every text when the table filled found none of a cycle just longer than the table,
// so that each item of such a command was written and compressed anew.
TEST(RecentTexts, TextsMetAgainWithinAGenerationAreFoundWhateverTheCycle)
{
    struct Case {
        qsizetype cycle;
        qsizetype foundInSecondRound;
    };
    const Case cases[] = {
        {1, 1},
        {Table::kGeneration / 2, Table::kGeneration / 2},
        {Table::kGeneration, Table::kGeneration},
        {Table::kGeneration + 1, Table::kGeneration + 1},
    };
    for (const Case& c : cases) {
        Table table;
        EXPECT_EQ(foundCycling(table, c.cycle, 1), 0) << "cycle " << c.cycle;
        EXPECT_EQ(foundCycling(table, c.cycle, 1), c.foundInSecondRound) << "cycle " << c.cycle;
        EXPECT_EQ(foundCycling(table, c.cycle, 3), 3 * c.foundInSecondRound) << "cycle " << c.cycle;
    }
}

TEST(RecentTexts, FindsWhatATextGaveAndLetsTheOldestGo)
{
    Table table;
    EXPECT_EQ(table.remembered(u"a"_s, [] { return u"A"_s; }), u"A"_s);
    // Known: not made again.
    EXPECT_EQ(table.remembered(u"a"_s,
                               []() -> QString {
                                   ADD_FAILURE();
                                   return {};
                               }),
              u"A"_s);
    ASSERT_NE(table.find(u"a"_s), nullptr);
    EXPECT_EQ(*table.find(u"a"_s), u"A"_s);

    // Two generations of other texts later, "a" is forgotten; a text found in the older
    // generation moves to the newer and outlives those that were not met again.
    for (qsizetype n = 0; n < Table::kGeneration; ++n)
        table.keep(nth(n), {});
    ASSERT_NE(table.find(u"a"_s), nullptr) << "the older generation is still searched";
    for (qsizetype n = Table::kGeneration; n < 2 * Table::kGeneration - 1; ++n)
        table.keep(nth(n), {});
    EXPECT_NE(table.find(u"a"_s), nullptr) << "found again: kept in the newer generation";
    EXPECT_EQ(table.find(nth(0)), nullptr) << "the oldest text is let go";
}

// A few long texts fill a generation as many short ones do: the table holds no more than about
// two generations' worth of characters.
TEST(RecentTexts, LongTextsFillAGenerationSooner)
{
    Table table;
    const QString longText(Table::kGenerationCharacters / 4, u'x');
    for (int n = 0; n < 12; ++n)
        table.keep(longText + QString::number(n), longText);
    qsizetype kept = 0;
    for (int n = 0; n < 12; ++n)
        kept += table.find(longText + QString::number(n)) ? 1 : 0;
    EXPECT_LE(kept, 4);
    EXPECT_GE(kept, 1) << "the last text kept is found";
}
