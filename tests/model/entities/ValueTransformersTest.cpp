/*
 * Checks the named value transformers in both directions, and the date and number helpers beside
 * them, against fixed US English results. The forward table sends each row through
 * transformedValue by name, while the reverse table first fetches the transformer with named and
 * then calls reverse on it. Results are compared by type as well as by value, so nil, an empty
 * text and zero stay three different answers. The remaining tests count the registry's entries and
 * call shortDateText and the internal decimal functions directly.
 */
#include "model/entities/ValueTransformers.h"
#include "model/core/Value.h"

#include <QDateTime>
#include <QSet>

#include <gtest/gtest.h>

using cv::model::TransformerOutput;
using cv::model::TransformerSettings;
using cv::model::Value;
namespace transformers = cv::model::ValueTransformers;

namespace
{

// A fixed locale keeps the expected texts independent of the machine: "$12.50", "1,234.5" and
// "December 30, 2024" all depend on it.
const QLocale kUS(QLocale::English, QLocale::UnitedStates);

// Text for failure messages. The type number is added because the text "2" and the number 2 would
// otherwise print alike.
std::string describe(const Value& v)
{
    // Nil is answered first so that it does not print like an empty text.
    if (v.isNil())
        return "nil";
    return v.toString().toStdString() + " (type " + std::to_string(int(v.type())) + ")";
}

// Rows are filled by position, so the order of the fields must not change.
struct Case {
    // Must match the registered spelling exactly. An unknown name hands the input back unchanged,
    // so a row such as "2012" to "2012" would pass even with a misspelt name.
    const char* transformer;
    Value input;
    Value expected; // compared by kind and value: "2" is not 2, nil is not ""
    // Rows that leave this out get 0. It matters to the minutes and hours rows: 65 gives "65 mins"
    // with 0 or 1 and "1:05" with 2.
    int timeFormat = 0;
};

} // namespace

// Many rows sit on the edge of a range: years "999" and "10000" fall just outside four digits,
// month "13" is one past the last, and status 5 is one past 4. The rating text is singular for 1
// alone, which is why -1 gives "-1 Stars".
TEST(ValueTransformers, ForwardTable)
{
    // The fraction sign lies outside Latin-1, so the text is built from a UTF-16 literal.
    const QString third = QString::fromUtf16(u"33 \u2153");
    const Case cases[] = {
        // Status: the five texts, nil counting as 0, nothing outside 0..4.
        {"CBNumberCollectionStatusTransformer", 0, "Not In Collection"},
        {"CBNumberCollectionStatusTransformer", Value(), "Not In Collection"},
        {"CBNumberCollectionStatusTransformer", 1, "Wanted"},
        {"CBNumberCollectionStatusTransformer", "4", "On Order"},
        {"CBNumberCollectionStatusTransformer", 5, Value()},
        {"CBNumberCollectionStatusTransformer", -1, Value()},
        {"CBNumberCollectionStatusTransformer", qint64(1) << 32, Value()}, // no wrap to 0
        // Ratings.
        {"CBRatingStringTranformer", 1, "1 Star"},
        {"CBRatingStringTranformer", 0, "Not Rated"},
        {"CBRatingStringTranformer", Value(), "Not Rated"},
        {"CBRatingStringTranformer", 2, "2 Stars"},
        {"CBRatingStringTranformer", -1, "-1 Stars"},
        {"CBRatingStringTranformer", "7", "7 Stars"},
        // Money and decimals: nothing for 0, less, or nil.
        {"CBNumberCurrencyTransformer", 12.5, "$12.50"},
        {"CBNumberCurrencyTransformer", 0, Value()},
        {"CBNumberCurrencyTransformer", -3.0, Value()},
        {"CBNumberCurrencyTransformer", Value(), Value()},
        {"CBNumberDecimalTransformer", 1234.5, "1,234.5"},
        {"CBNumberDecimalTransformer", 2, "2"},
        {"CBNumberDecimalTransformer", 0.0, Value()},
        {"CBNumberDecimalTransformer", -0.5, Value()},
        {"CBNumberDecimalTransformer", 1e-50, Value()}, // a float sees 0
        // Yes/no.
        {"CBNumberBoolTransformer", Value(), "No"},
        {"CBNumberBoolTransformer", false, "No"},
        {"CBNumberBoolTransformer", true, "Yes"},
        {"CBNumberBoolTransformer", 1, "Yes"},
        // Day, month, year: texts in range pass unchanged.
        {"CBYearTransformer", "999", Value()},
        {"CBYearTransformer", "10000", Value()},
        {"CBYearTransformer", "2012", "2012"},
        {"CBYearTransformer", 2012, Value()}, // not a text
        {"CBMonthTransformer", "12", "12"},
        {"CBMonthTransformer", "13", Value()},
        {"CBDayTransformer", "31", "31"},
        {"CBDayTransformer", "", Value()},
        {"CBDayTransformer", "0", Value()},
        // Parsed texts into numbers and booleans.
        {"CBStringNumberTransformer", "yEs", true},
        {"CBStringNumberTransformer", "NO", false},
        {"CBStringNumberTransformer", Value(), 0},
        {"CBStringNumberTransformer", "12.5", 12.5},
        {"CBStringNumberTransformer", "abc", 0.0},
        // Durations.
        {"CBMinutesSecsTransformer", 65, "1:05"},
        {"CBMinutesSecsTransformer", Value(), ""},
        {"CBMinutesHoursTransformer", 65, "65 mins"},
        {"CBMinutesHoursTransformer", 65, "1:05", 2},
        {"CBMinutesHoursTransformer", 65, "65 mins", 1},
        {"CBMinutesHoursTransformer", Value(), ""},
        // Record speeds and colour.
        {"CBNumberRPMTransformer", 1, third},
        {"CBNumberRPMTransformer", 0, "N/A"},
        {"CBNumberRPMTransformer", 4, Value()},
        {"CBNumberColorTransformer", true, "Black & White"},
        {"CBNumberColorTransformer", Value(), "Color"},
        // Icons answer names.
        {"CBNumberReadItIconTransformer", 1, "NSQuickLookTemplate"},
        {"CBNumberReadItIconTransformer", 2, Value()},
        {"CBNumberSeenItIconTransformer", 1, "NSQuickLookTemplate"},
        {"CBNumberCollectionStatusIconTransformer", 3, "icon_status_3.png"},
        {"CBNumberCollectionStatusIconTransformer", 5, Value()},
        {"CBSyncChangeNumberTransformer", 3, "icon_changes_delete.png"},
        {"CBSyncChangeNumberTransformer", 0, Value()},
        // Dates: nil is the empty text.
        {"CBDateShortStringTransformer", Value(), ""},
    };
    for (const Case& c : cases) {
        // Built anew for each row because the time format comes from the row.
        const TransformerSettings settings{kUS, c.timeFormat};
        const Value out =
            transformers::transformedValue(QString::fromLatin1(c.transformer), c.input, settings);
        // Checked apart from the value, so a failure shows whether the kind or the content is
        // wrong. Both checks let the loop go on, and one bad row does not hide the next.
        EXPECT_EQ(out.type(), c.expected.type())
            << c.transformer << " of " << describe(c.input) << " gave " << describe(out);
        EXPECT_TRUE(out == c.expected)
            << c.transformer << " of " << describe(c.input) << " gave " << describe(out);
    }
}

// Turns shown texts back into stored numbers. The match is exact: "wanted" and "In collection"
// give nil because of their case, and "33" because the fraction sign is absent. Nil and a number
// as input give nil too, rather than 0, which would mean "Not In Collection".
TEST(ValueTransformers, ReverseTable)
{
    const Case cases[] = {
        {"CBNumberCollectionStatusTransformer", "Wanted", 1},
        {"CBNumberCollectionStatusTransformer", "Not In Collection", 0},
        {"CBNumberCollectionStatusTransformer", "wanted", Value()},
        {"CBNumberCollectionStatusTransformer", "In collection", Value()},
        {"CBNumberCollectionStatusTransformer", Value(), Value()},
        {"CBNumberCollectionStatusTransformer", 1, Value()},
        {"CBNumberRPMTransformer", QString::fromUtf16(u"33 \u2153"), 1},
        {"CBNumberRPMTransformer", "78", 3},
        {"CBNumberRPMTransformer", "33", Value()},
        {"CBNumberColorTransformer", "Black & White", 1},
        {"CBNumberColorTransformer", "Color", 0},
        {"CBNumberColorTransformer", "Colour", Value()},
    };
    for (const Case& c : cases) {
        const auto* transformer = transformers::named(QString::fromLatin1(c.transformer));
        // Stops the test before a null pointer is used below. Unlike the checks on the result,
        // this ends the whole loop.
        ASSERT_NE(transformer, nullptr) << c.transformer;
        ASSERT_TRUE(transformer->allowsReverseTransformation()) << c.transformer;
        // Called on the transformer itself, since transformedValue runs the forward direction.
        const Value out = transformer->reverse(c.input, TransformerSettings{kUS});
        EXPECT_EQ(out.type(), c.expected.type()) << c.transformer << " of " << describe(c.input);
        EXPECT_TRUE(out == c.expected) << c.transformer << " of " << describe(c.input);
    }
}

// The counts are fixed by hand and must be updated when a transformer is added. The forward table
// uses 18 different names, four of them for icons, which matches the totals expected here.
TEST(ValueTransformers, RegistryNamesEveryClassTheTablesUse)
{
    QSet<QString> names;
    int reversible = 0;
    int icons = 0;
    // Taken by reference because the address is compared with the one named returns; a copy would
    // have another address.
    for (const auto& t : transformers::all()) {
        names.insert(QString(t.name));
        // Also fails if two entries share a name, as one lookup can return just one of them.
        EXPECT_EQ(transformers::named(QString(t.name)), &t);
        // The boolean adds 0 or 1, so this counts the entries that allow the reverse direction.
        reversible += t.allowsReverseTransformation();
        icons += t.output == TransformerOutput::IconName;
    }
    // A set drops duplicates, so this is the number of distinct names.
    EXPECT_EQ(names.size(), 18);
    EXPECT_EQ(reversible, 3); // status, record speed, colour
    EXPECT_EQ(icons, 4);
    EXPECT_EQ(transformers::named(u""), nullptr);
    EXPECT_EQ(transformers::named(u"CBRatingStringTransformer"), nullptr); // spelled as stored
    // An unknown name passes the value through rather than blanking the column.
    EXPECT_TRUE(transformers::transformedValue(u"NoSuchTransformer", 7, {}) == Value(7));
}

TEST(ValueTransformers, ShortDateTextUsesTheCalendarYear)
{
    // 30 December 2024 lies in the first week of 2025; the week-based year would say 2025.
    const QDate date(2024, 12, 30);
    using Parts = transformers::DateParts;
    // The three flags stand for day, month and year, in that order. With all three the month
    // leads, without the year the day leads, and a day alone gives an empty text.
    const struct {
        Parts parts;
        const char* expected;
    } cases[] = {
        {{true, true, true}, "December 30, 2024"},
        {{false, true, true}, "December 2024"},
        {{true, true, false}, "30 December"},
        {{false, false, true}, "2024"},
        {{true, false, false}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(transformers::shortDateText(date, c.parts, kUS), QString::fromUtf8(c.expected))
            << c.expected;

    // A stored date shows all three parts, in local time.
    const Value stored = QDateTime(date, QTime(12, 0));
    // Noon keeps the stored moment well away from midnight, where a shift between time zones could
    // change the day.
    EXPECT_EQ(
        transformers::transformedValue(u"CBDateShortStringTransformer", stored, {kUS}).toString(),
        QStringLiteral("December 30, 2024"));
    // Just past the turn of the year, month and year must both have moved on.
    EXPECT_EQ(transformers::shortDateText(QDate(2025, 1, 1), {false, true, true}, kUS),
              QStringLiteral("January 2025"));
}

// The internal form has no group separators, uses a point and keeps at most three decimals in
// these cases.
TEST(ValueTransformers, InternalDecimalForm)
{
    // Zero, negative numbers and nil give a null string, which is stricter than an empty one.
    EXPECT_TRUE(transformers::numberToInternalString(0).isNull());
    EXPECT_TRUE(transformers::numberToInternalString(-2.5).isNull());
    EXPECT_TRUE(transformers::numberToInternalString(Value()).isNull());
    EXPECT_EQ(transformers::numberToInternalString(1234567.25), QStringLiteral("1234567.25"));
    EXPECT_EQ(transformers::numberToInternalString(3), QStringLiteral("3"));
    // The fourth decimal, 6, rounds the third up from 3 to 4.
    EXPECT_EQ(transformers::numberToInternalString(0.1236), QStringLiteral("0.124"));

    // Reading is more lenient than writing: it takes "1,234.5" with its comma. A text that is a
    // number only in part, such as "12abc", gives nil and not 12.
    const struct {
        const char* text;
        Value expected;
    } reads[] = {
        {"1234567.25", 1234567.25}, {"1,234.5", 1234.5}, {"", Value()},
        {"12abc", Value()},         {"abc", Value()},
    };
    for (const auto& r : reads) {
        const Value out = transformers::internalStringToNumber(QString::fromUtf8(r.text));
        EXPECT_TRUE(out == r.expected) << r.text << " gave " << describe(out);
    }
    // What is written reads back as the same number.
    const Value back =
        transformers::internalStringToNumber(transformers::numberToInternalString(98765.5));
    // One decimal fits the written form, so nothing is lost. 0.1236 would come back as 0.124.
    EXPECT_TRUE(back == Value(98765.5));
}
