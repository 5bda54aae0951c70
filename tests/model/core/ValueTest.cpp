#include "model/core/Value.h"

#include <gtest/gtest.h>

using namespace cv::model;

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
    EXPECT_EQ(qHash(Value(2)), qHash(Value(2.0)));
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
    EXPECT_EQ(Value(7).toValueList(), ValueList{7});
}
