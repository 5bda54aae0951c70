/*
 * Checks, with tables of input and expected output, how a number is read out of a price text and
 * how a query is cut off an image path. The inputs include malformed ones, which must give a
 * defined result and no failure.
 */
#include "foundation/CBTAvUtils.h"

#include <gtest/gtest.h>

using cv::CBTAvUtils;

TEST(CBTAvUtils, ParseCurrency)
{
    // Reading starts at the first digit, so "$.50" loses its point and gives 50. A comma counts as
    // a decimal point and spaces between digits are skipped: "1 000,50" gives 1000.5. A second
    // point ends the number, so "1.234.56" gives 1.234.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"$12.50", 12.5}, {"EUR 3,99", 3.99},   {"", 0},
        {"abc", 0},       {"1 000,50", 1000.5}, {"1.234.56", 1.234},
        {"12.", 12},      {"$.50", 50},         {"US$ 4.99 each", 4.99},
        {"7", 7},         {"\u20ac 2,5", 2.5},  {"..", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CBTAvUtils::parseCurrency(QString::fromUtf8(c.text)), c.expected)
            << c.text;
}

TEST(CBTAvUtils, ProcessTavImagePath)
{
    // The cut is made at the last question mark, and just when it follows the last dot. In
    // "a?b.jpg" the dot comes later, so the path is kept whole.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"cover.jpg?size=large", "cover.jpg"},
        {"http://host/a.b/cover.jpg?x=1?y", "http://host/a.b/cover.jpg?x=1"},
        {"a?b.jpg", "a?b.jpg"},
        {"?query", "?query"},
        {"no-extension", "no-extension"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBTAvUtils::processTavImagePath(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.expected))
            << c.path;
}
