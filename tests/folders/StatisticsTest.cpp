/*
 * Checks how counted names become chart data and how a requested field becomes a column key and a
 * title. Entries go through statisticsChartsFor, which sorts them by its second argument (0 by
 * falling count, 1 by name), folds the tail of the pie into an "Others" slice and cuts the bars
 * without one. Field resolution is tested apart from this, with lookups supplied as lambdas in
 * place of real tables.
 */
#include "folders/Statistics.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// `count` values named "Series 001"... whose counts fall from `count` to 1, given out of order.
std::vector<StatisticsEntry> series(int count)
{
    // The number in a name is count - i + 1, so it equals the rank by falling count. For count 4
    // the first loop gives 001 (4) and 003 (2), the second 002 (3) and 004 (1); the input is
    // therefore never already sorted once there are three entries.
    std::vector<StatisticsEntry> entries;
    for (int i = count; i >= 1; i -= 2)
        entries.push_back({u"Series %1"_s.arg(count - i + 1, 3, 10, QChar(u'0')), i});
    for (int i = count - 1; i >= 1; i -= 2)
        entries.push_back({u"Series %1"_s.arg(count - i + 1, 3, 10, QChar(u'0')), i});
    return entries;
}

int sum(const QList<int>& values)
{
    int total = 0;
    for (const int value : values)
        total += value;
    return total;
}

// The pie keeps the 14 largest entries and adds up the rest, so it has at most 15 slices, while
// the bars are simply cut off after 150.
TEST(Statistics, PieKeepsFourteenAndOthersWhileBarsKeepAHundredAndFifty)
{
    struct Case {
        int series;
        qsizetype pieSlices;
        int others; // 0: no "Others" slice
        qsizetype bars;
    };
    // With 20 entries the slices 20 to 7 stay and 6 to 1 add up to 21. With 200 the slices 200 to
    // 187 stay and 186 to 1 add up to 17391. With 15 a single entry is left over, and it still
    // becomes "Others (1)" instead of keeping its own name.
    const std::vector<Case> cases = {
        {20, 15, 6 + 5 + 4 + 3 + 2 + 1, 20}, {14, 14, 0, 14}, {15, 15, 1, 15},
        {200, 15, (186 * 187) / 2, 150},     {1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.series);
        const StatisticsCharts charts = statisticsChartsFor(series(c.series), 0);
        // The pie is dereferenced below, so the test has to stop here if there is none.
        ASSERT_TRUE(charts.pie.has_value());
        const StatisticsResult& pie = *charts.pie;
        EXPECT_EQ(pie.values.size(), c.pieSlices);
        EXPECT_EQ(pie.texts.size(), c.pieSlices);
        EXPECT_EQ(pie.textsOnly.size(), c.pieSlices);
        EXPECT_EQ(pie.values.front(), c.series);
        EXPECT_EQ(pie.texts.front(), u"Series 001 (%1)"_s.arg(c.series));
        EXPECT_EQ(pie.textsOnly.front(), u"Series 001"_s);
        if (c.others != 0) {
            EXPECT_EQ(pie.values.back(), c.others);
            EXPECT_EQ(pie.texts.back(), u"Others (%1)"_s.arg(c.others));
            EXPECT_EQ(pie.textsOnly.back(), u"Others"_s);
        } else {
            EXPECT_FALSE(pie.textsOnly.contains(u"Others"_s));
        }
        // Folding must not lose a count: for 20 entries the slices still add up to 20 * 21 / 2 =
        // 210.
        EXPECT_EQ(sum(pie.values), c.series * (c.series + 1) / 2);
        EXPECT_EQ(charts.barValues.size(), c.bars);
        EXPECT_EQ(charts.barTexts.size(), c.bars);
        EXPECT_EQ(charts.barValues.front(), c.series);
        EXPECT_FALSE(charts.barTexts.contains(u"Others"_s));
    }
}

// Under name order the 14 slices that stay are the first by name, however small their counts are:
// Alpha stays with 1 while Zorro goes into "Others" with 9.
TEST(Statistics, OrderingByNameKeepsTheAlphabeticallyFirst)
{
    std::vector<StatisticsEntry> entries = {{u"Zorro"_s, 9}, {u"Alpha"_s, 1}, {u"beta"_s, 5}};
    // M00 to M14 bring the total to 18 entries, four more than the pie keeps.
    for (int i = 0; i < 15; ++i)
        entries.push_back({u"M%1"_s.arg(i, 2, 10, QChar(u'0')), 2});
    const StatisticsCharts charts = statisticsChartsFor(entries, 1);
    ASSERT_TRUE(charts.pie.has_value());
    // Plain comparison: capitals before small letters.
    EXPECT_EQ(charts.pie->textsOnly.mid(0, 3), QStringList({u"Alpha"_s, u"M00"_s, u"M01"_s}));
    // Alpha and M00 to M12 fill the 14 slices. M13, M14, Zorro and beta remain, which gives 2 + 2
    // + 9 + 5 = 18.
    EXPECT_EQ(charts.pie->texts.back(), u"Others (%1)"_s.arg(2 + 2 + 9 + 5));
    // There are fewer than 150 entries, so the bars hold them all and end with the last name in
    // order.
    EXPECT_EQ(charts.barTexts.back(), u"beta"_s);
}

// The two charts differ on empty input: the pie has no value at all, while the bars get one zero
// with an empty label, so their lists are not empty.
TEST(Statistics, NothingToCountLeavesThePieEmptyAndOneEmptyBar)
{
    const StatisticsCharts charts = statisticsChartsFor({}, 0);
    EXPECT_FALSE(charts.pie.has_value());
    EXPECT_EQ(charts.barValues, QList<int>({0}));
    EXPECT_EQ(charts.barTexts, QStringList({QString()}));
    EXPECT_FALSE(statisticsFor({}, 15, StatisticsSortKey::FolderCount, false, true).has_value());
}

TEST(Statistics, NamesWithPlaceholdersAreLabelledAsTheyAre)
{
    // The name holds "%2" itself. If name and count were put into "%1 (%2)" by two arg calls in
    // turn, the second would also replace the one in the name and give "100% 3 Fun (3)".
    const auto result =
        statisticsFor({{u"100% %2 Fun"_s, 3}}, 15, StatisticsSortKey::FolderCount, false, true);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->texts, QStringList({u"100% %2 Fun (3)"_s}));
}

// A locked field wins only when there is a current one. Otherwise the requested name is looked up,
// and a field without a column falls back to the default key while its own name stays as the
// title.
TEST(Statistics, FieldResolutionKeepsALockedFieldAndFallsBackToTheDefault)
{
    StatisticsFieldLookups lookups;
    // Answers to the key without the leading "df", although the case below asks for "dfUDFxUDFx3",
    // so the title "Mood" appears only if the prefix was removed first.
    lookups.userFieldName = [](const QString& metaKey) {
        return metaKey == u"UDFxUDFx3" ? u"Mood"_s : QString();
    };
    // Finds Publisher by either its metadata key or its display name, and both must lead to the
    // same result.
    lookups.fieldRow = [](const QString& field) -> std::optional<StatisticsFieldLookups::FieldRow> {
        if (field == u"Publisher" || field == u"dfPublisher")
            return StatisticsFieldLookups::FieldRow{u"dfPublisher"_s, u"Publisher"_s};
        if (field == u"Imprint Name")
            return StatisticsFieldLookups::FieldRow{u"dfImprint"_s, u"Imprint Name"_s};
        return std::nullopt;
    };
    // An empty header means there is no such column. "Imprint Name" has a field row but no header
    // here, which is what sends it to the default key.
    lookups.columnHeader = [](const QString& columnKey) {
        if (columnKey == u"Publisher")
            return u"Publisher"_s;
        if (columnKey == u"UDFxUDFx3")
            return u"UDFxUDFx3"_s;
        return QString();
    };

    struct Case {
        const char* name;
        QString field;
        bool locked;
        QString current;
        StatisticsField expected;
    };
    const QString series = u"Series"_s;
    // In the last three cases the key falls back to "Series" but the title still repeats what was
    // asked for, even when that is empty.
    const std::vector<Case> cases = {
        {"locked keeps the current field",
         u"Publisher"_s,
         true,
         u"Genre"_s,
         {u"Genre"_s, u"Genre"_s}},
        {"locked without a field yet",
         u"Publisher"_s,
         true,
         QString(),
         {u"Publisher"_s, u"Publisher"_s}},
        {"by display name", u"Publisher"_s, false, u"Genre"_s, {u"Publisher"_s, u"Publisher"_s}},
        {"by metadata key", u"dfPublisher"_s, false, {}, {u"Publisher"_s, u"Publisher"_s}},
        {"a user-defined field by its metadata key",
         u"dfUDFxUDFx3"_s,
         false,
         {},
         {u"UDFxUDFx3"_s, u"Mood"_s}},
        {"a field without a column", u"Imprint Name"_s, false, {}, {series, u"Imprint Name"_s}},
        {"an unknown field", u"Nonsense"_s, false, {}, {series, u"Nonsense"_s}},
        {"no field", QString(), false, {}, {series, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StatisticsField field =
            resolveStatisticsField(c.field, c.locked, c.current, series, lookups);
        EXPECT_EQ(field.key, c.expected.key);
        EXPECT_EQ(field.title, c.expected.title);
    }
    EXPECT_EQ(statisticsGraphTitle(u"Comics"_s, u"Publisher"_s), u"Comics by Publisher"_s);
}

} // namespace
