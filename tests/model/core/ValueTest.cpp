/*
 * Fixes how Value tells nil, text, numbers, dates and lists apart, how it converts between them
 * and how it compares them. Most tests run a table of inputs with the expected results beside
 * them, so a new edge case is usually one more row. Two rules run through the file: nil and empty
 * text stay different, and numbers compare by their exact value whatever type holds them.
 * Equality, hashing and compareNumbers have to agree on that second rule.
 */
#include "model/core/Value.h"

#include <QDate>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace cv::model;

// A null QString turns into nil and nil turns back into a null QString, so the difference from
// empty text survives the round trip.
TEST(Value, NilIsNotEmptyText)
{
    EXPECT_TRUE(Value().isNil());
    EXPECT_TRUE(Value(QString()).isNil());
    EXPECT_FALSE(Value(QStringLiteral("")).isNil());
    EXPECT_NE(Value(), Value(QStringLiteral("")));
    EXPECT_TRUE(Value().toString().isNull());
    EXPECT_FALSE(Value(QStringLiteral("")).toString().isNull());
}

TEST(Value, NumbersFromTextAsThePlatformReadsThem)
{
    struct Case {
        const char16_t* text;
        qint64 asInt;
        double asDouble;
        bool asBool;
    };
    // The integer stops at the first character that is not a digit, so "1e3" gives 1 where the
    // double gives 1000. An exponent without digits is dropped: "2e" is 2. Twenty nines exceed
    // qint64 and stop at its maximum. The boolean follows neither number: "YES" is true with both
    // at 0, and ".5" is false with a double of 0.5.
    const Case cases[] = {
        {u"1234abc", 1234, 1234, true},
        {u"abc", 0, 0, false},
        {u"  -42", -42, -42, true},
        {u"+7", 7, 7, true},
        {u"3.75kg", 3, 3.75, true},
        {u".5", 0, 0.5, false},
        {u"", 0, 0, false},
        {u"YES", 0, 0, true},
        {u"no", 0, 0, false},
        {u"0009", 9, 9, true},
        {u"1e3", 1, 1000, true},
        {u"2e", 2, 2, true},
        {u"99999999999999999999", std::numeric_limits<qint64>::max(), 1e20, true},
    };
    for (const Case& c : cases) {
        const Value v{QString::fromUtf16(c.text)};
        EXPECT_EQ(v.toInt(), c.asInt) << QString::fromUtf16(c.text).toStdString();
        EXPECT_DOUBLE_EQ(v.toDouble(), c.asDouble) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(v.toBool(), c.asBool) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(Value, EqualityByValue)
{
    EXPECT_EQ(Value(2), Value(2.0));
    EXPECT_EQ(Value(true), Value(1));
    EXPECT_NE(Value(2), Value(QStringLiteral("2")));
    EXPECT_EQ(Value(QStringLiteral("a")), Value(QStringLiteral("a")));
    EXPECT_NE(Value(QStringLiteral("a")), Value(QStringLiteral("A")));
    // Equal values must hash alike, or a hash table would miss the key 2 when asked for 2.0.
    EXPECT_EQ(qHash(Value(2)), qHash(Value(2.0)));
    // Lists compare element by element under the same rule, so 1 matches 1.0 inside them.
    EXPECT_EQ(Value(ValueList{1, QStringLiteral("x")}), Value(ValueList{1.0, QStringLiteral("x")}));
}

TEST(Value, DescriptionsOfNumbers)
{
    EXPECT_EQ(Value(12).toString(), u"12");
    EXPECT_EQ(Value(3.5).toString(), u"3.5");
    EXPECT_EQ(Value(true).toString(), u"1");
    EXPECT_EQ(Value(0.1).toString(), u"0.1");
}

TEST(Value, CollectionsCountAndConvert)
{
    EXPECT_EQ(Value().count(), 0);
    EXPECT_EQ(Value(5).count(), 1);
    EXPECT_EQ(Value(ValueList{1, 2, 3}).count(), 3);
    EXPECT_TRUE(Value().toValueList().isEmpty());
    // A single value becomes a list of one and nil an empty list, in step with count().
    EXPECT_EQ(Value(7).toValueList(), ValueList{7});
}

// A narrow literal handed to a setter is the text it reads, never the boolean "pointer is set".
TEST(Value, NarrowTextIsTextAndNoPointerIsABoolean)
{
    struct Case {
        Value value;
        Value::Type type;
        const char16_t* text; // nullptr: a null text
    };
    const Case cases[] = {
        {Value("Spider-Man"), Value::Type::String, u"Spider-Man"},
        {Value(""), Value::Type::String, u""},
        {Value("\xc3\x89mile"), Value::Type::String, u"\u00c9mile"}, // UTF-8
        {Value(static_cast<const char*>(nullptr)), Value::Type::Nil, nullptr},
        {Value(true), Value::Type::Bool, u"1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.type(), c.type);
        // Qt's == treats a null QString and an empty one as equal, so the null case needs
        // isNull().
        if (c.text) {
            EXPECT_EQ(c.value.toString(), QString::fromUtf16(c.text));
        } else {
            EXPECT_TRUE(c.value.toString().isNull());
        }
    }
    // C++ converts any object pointer to bool implicitly, so a constructor taking bool could
    // accept one unnoticed. These checks stop the build if that becomes possible.
    static_assert(!std::is_convertible_v<const void*, Value>);
    static_assert(!std::is_convertible_v<const int*, Value>);
    static_assert(!std::is_convertible_v<const QString*, Value>);
}

TEST(Value, VariantListsBecomeValueLists)
{
    struct Case {
        QVariant variant;
        Value expected;
    };
    // Lists inside lists are converted as well, and a plain date becomes midnight UTC of that day.
    const Case cases[] = {
        {QStringList{QStringLiteral("a"), QStringLiteral("b")},
         Value(ValueList{QStringLiteral("a"), QStringLiteral("b")})},
        {QVariantList{1, QStringLiteral("x"), QVariantList{2.5}},
         Value(ValueList{1, QStringLiteral("x"), Value(ValueList{2.5})})},
        {QStringList{}, Value(ValueList{})},
        {QDate(2024, 2, 29), Value(QDateTime(QDate(2024, 2, 29), QTime(0, 0), QTimeZone::utc()))},
        {QByteArray("raw"), Value::fromOther(QByteArray("raw"))},
    };
    for (const Case& c : cases) {
        const Value v = Value::fromVariant(c.variant);
        // Types are checked on their own because values of different number types can be equal, as
        // 2 and 2.0 are.
        EXPECT_EQ(v.type(), c.expected.type()) << c.variant.typeName();
        EXPECT_EQ(v, c.expected) << c.variant.typeName();
    }
}

// Integers and doubles compare exactly, so equality, hashing and ordering agree even where a
// double cannot hold the integer (beyond 2^53).
TEST(Value, IntegersAgainstDoublesCompareExactly)
{
    constexpr qint64 two53 = qint64(1) << 53;
    constexpr qint64 maxInt = std::numeric_limits<qint64>::max();
    constexpr qint64 minInt = std::numeric_limits<qint64>::min();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Value a;
        Value b;
        // Expected result of compareNumbers(a, b), exactly -1, 0 or 1; the swapped call must give
        // its negative.
        int order;
    };
    // The largest qint64, 2^63 - 1, rounds up to 2^63 as a double, so comparing after conversion
    // would report 0 where -1 is right. The smallest, -2^63, is a double exactly and does give 0.
    const Case cases[] = {
        {Value(two53 + 1), Value(double(two53)), 1},
        {Value(two53), Value(double(two53)), 0},
        {Value(two53 + 1), Value(double(two53 + 2)), -1},
        {Value(maxInt), Value(9223372036854775808.0), -1}, // 2^63: beyond every integer
        {Value(minInt), Value(-9223372036854775808.0), 0},
        {Value(minInt), Value(-9223372036854777856.0), 1}, // the double below -2^63
        {Value(3), Value(3.5), -1},
        {Value(-3), Value(-3.5), 1},
        {Value(0), Value(-0.0), 0},
        {Value(maxInt), Value(inf), -1},
        {Value(minInt), Value(-inf), 1},
        {Value(true), Value(1.0), 0},
        {Value(0), Value(std::nan("")), 1}, // NaN first
    };
    for (const Case& c : cases) {
        const std::string label =
            c.a.toString().toStdString() + " vs " + c.b.toString().toStdString();
        EXPECT_EQ(compareNumbers(c.a, c.b), c.order) << label;
        EXPECT_EQ(compareNumbers(c.b, c.a), -c.order) << label;
        EXPECT_EQ(c.a == c.b, c.order == 0) << label;
        if (c.order == 0) {
            // Matters for 0 and -0.0, which are equal but differ in their bits.
            EXPECT_EQ(qHash(c.a), qHash(c.b)) << label;
        }
    }
}
