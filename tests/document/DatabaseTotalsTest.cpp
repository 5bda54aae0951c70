/*
 * Checks the statistics worked out over a collection: DatabaseTotals::of adds up the items, and
 * keyValues turns the result into eleven pairs of label and text. Rows are found by position, so a
 * row added or moved shifts the labels, the expected lists and the indexes used in the later
 * tests.
 */
#include "document/DatabaseTotals.h"

#include <gtest/gtest.h>

#include <vector>

using namespace cv::document;
using namespace Qt::StringLiterals;

namespace
{

// In the order of keyValues, counted from 0: the page total is row 3, the purchase total row 5 and
// the cover total row 9.
const QStringList kLabels = {
    u"Number of Comics"_s,       u"Number of Unique Comics"_s, u"Average Rating"_s,
    u"Total Number Of Pages"_s,  u"Average Number Of Pages"_s, u"Total Purchase Price"_s,
    u"Average Purchase Price"_s, u"Total Current Price"_s,     u"Average Current Price"_s,
    u"Total Cover Price"_s,      u"Average Cover Price"_s,
};

QStringList values(const std::vector<TotalsItem>& items)
{
    QStringList texts;
    for (const CBKeyValuePair& pair : DatabaseTotals::of(items).keyValues())
        texts.append(pair.valueString);
    return texts;
}

} // namespace

TEST(DatabaseTotals, RowsOverTheCollection)
{
    struct Case {
        const char* name;
        // The fields are copies, rating, pages, purchase price, current price and cover price, the
        // last three for a single copy.
        std::vector<TotalsItem> items;
        QStringList expected;
    };
    // Averages skip values of 0. In the last case the rating is (5 + 2) / 2 = 3.50, per item and
    // not per copy. Pages are 2 x 24 = 48 over the 2 copies that have pages, and cover prices are
    // 2 x 3.99 + 2.99 = 10.97 over 3 copies, shown as 3.66.
    const Case cases[] = {
        {"empty database",
         {},
         {u"0"_s, u"0"_s, u"0.00 Stars"_s, u"0"_s, u"0.0"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s,
          u"0.00"_s, u"0.00"_s, u"0.00"_s}},
        {"three copies of one comic",
         {{3, 4.0, 32.0, 2.50, 0.0, 0.0}},
         {u"3"_s, u"1"_s, u"4.00 Stars"_s, u"96"_s, u"32.0"_s, u"7.50"_s, u"2.50"_s, u"0.00"_s,
          u"0.00"_s, u"0.00"_s, u"0.00"_s}},
        {"ratings of 0 are left out",
         {{1, 4.0, 0.0, 0.0, 0.0, 0.0}, {1, 0.0, 0.0, 0.0, 0.0, 0.0}},
         {u"2"_s, u"2"_s, u"4.00 Stars"_s, u"0"_s, u"0.0"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s,
          u"0.00"_s, u"0.00"_s, u"0.00"_s}},
        {"quantity 0 counts as an item and a rating only",
         {{0, 3.0, 0.0, 0.0, 0.0, 1.99}},
         {u"0"_s, u"1"_s, u"3.00 Stars"_s, u"0"_s, u"0.0"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s,
          u"0.00"_s, u"0.00"_s, u"0.00"_s}},
        {"the page total drops its fraction",
         {{1, 0.0, 151.9, 0.0, 0.0, 0.0}},
         {u"1"_s, u"1"_s, u"0.00 Stars"_s, u"151"_s, u"151.9"_s, u"0.00"_s, u"0.00"_s, u"0.00"_s,
          u"0.00"_s, u"0.00"_s, u"0.00"_s}},
        {"each price over its own copies",
         {{2, 5.0, 24.0, 0.0, 10.0, 3.99}, {1, 2.0, 0.0, 1.0, 0.0, 2.99}},
         {u"3"_s, u"2"_s, u"3.50 Stars"_s, u"48"_s, u"24.0"_s, u"1.00"_s, u"1.00"_s, u"20.00"_s,
          u"10.00"_s, u"10.97"_s, u"3.66"_s}},
    };
    for (const Case& c : cases) {
        const QList<CBKeyValuePair> rows = DatabaseTotals::of(c.items).keyValues();
        // Stops here on a wrong count, since the loop below indexes kLabels by row.
        ASSERT_EQ(rows.size(), 11) << c.name;
        for (int row = 0; row < rows.size(); ++row)
            EXPECT_EQ(rows.at(row).keyString, kLabels.at(row)) << c.name;
        EXPECT_EQ(values(c.items), c.expected)
            << c.name << ": " << values(c.items).join(u" | ").toStdString();
    }
}

TEST(DatabaseTotals, SumsKeepDoublePrecision)
{
    // Ten thousand cover prices of 0.10: single precision drifts to 999.90 or so; the sum must
    // come to 1000.00 exactly as shown.
    const std::vector<TotalsItem> items(10000, TotalsItem{1, 0.0, 0.0, 0.0, 0.0, 0.10});
    const DatabaseTotals totals = DatabaseTotals::of(items);
    EXPECT_EQ(totals.keyValues().at(9).valueString, u"1000.00"_s);
    // The text hides errors below half a cent, so the sum itself is checked too.
    EXPECT_NEAR(totals.coverPrice().total, 1000.0, 1e-9);
    // 12.99 is kept as the double it was stored as, not widened from a float (12.9899997...).
    const std::vector<TotalsItem> one{{1, 0.0, 0.0, 12.99, 0.0, 0.0}};
    EXPECT_EQ(DatabaseTotals::of(one).purchasePrice().total, 12.99);
}

TEST(DatabaseTotals, HugeValuesFormatWithoutOverflow)
{
    // 2 x 1e300 fits a double but no 64-bit integer. The NaN page count must be left out, or it
    // would turn the whole sum into NaN.
    const std::vector<TotalsItem> items{{2, 0.0, 1e300, 0.0, 0.0, 0.0},
                                        {1, 0.0, std::nan(""), -5.0, 0.0, 0.0}};
    const QList<CBKeyValuePair> rows = DatabaseTotals::of(items).keyValues();
    EXPECT_EQ(rows.at(0).valueString, u"3"_s);
    EXPECT_TRUE(rows.at(3).valueString.startsWith(u"2000"_s))
        << rows.at(3).valueString.toStdString();
    // The negative price adds nothing, though its copy is among the 3 counted above.
    EXPECT_EQ(rows.at(5).valueString, u"0.00"_s);
}
