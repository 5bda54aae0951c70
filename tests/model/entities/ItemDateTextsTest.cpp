#include "model/entities/ItemDateTexts.h"
#include "model/core/Value.h"

#include <gtest/gtest.h>

namespace dates = cv::model::ItemDateTexts;
using cv::model::Value;

namespace
{

const QLocale kUS(QLocale::English, QLocale::UnitedStates);

struct PartialDate {
    Value year;
    Value month;
    Value day;
};

std::string describe(const PartialDate& d)
{
    return (d.year.toString() + u'/' + d.month.toString() + u'/' + d.day.toString()).toStdString();
}

} // namespace

TEST(ItemDateTexts, NimboraTextByWhichPartsAreSet)
{
    const struct {
        PartialDate date;
        QString expected;
    } cases[] = {
        {{2011, 7, 4}, QStringLiteral("2011/07/04")},
        {{2011, 7, 0}, QStringLiteral("2011/07")},
        {{0, 7, 4}, QStringLiteral("07/04")},
        {{2011, 0, 4}, QStringLiteral("2011")},
        {{0, 0, 0}, QStringLiteral("")},
        {{QStringLiteral("2011"), QStringLiteral("7"), QStringLiteral("x")},
         QStringLiteral("2011/07")}, // a part that is no number is not set
        {{Value(), Value(), Value()}, QStringLiteral("")},
    };
    for (const auto& c : cases) {
        const QString text =
            dates::exportDateToNimboraString(c.date.year, c.date.month, c.date.day);
        EXPECT_EQ(text, c.expected) << describe(c.date);
        EXPECT_FALSE(text.isNull()) << describe(c.date);
    }
}

TEST(ItemDateTexts, XMLElementsOfPartialDates)
{
    const QString year2011 = QStringLiteral("<year><displayname>2011</displayname></year>");
    const struct {
        PartialDate date;
        QString format;
        QString expected;
    } cases[] = {
        {{2011, 0, 0}, {}, year2011 + QStringLiteral("<date>2011</date>")},
        {{2011, 7, 0}, {}, year2011 + QStringLiteral("<month>7</month><date>July 2011</date>")},
        {{2011, 7, 4},
         {},
         year2011 + QStringLiteral("<month>7</month><day>4</day><date>July 4, 2011</date>")},
        {{2011, 7, 4},
         QStringLiteral("dd.MM.yyyy"),
         year2011 + QStringLiteral("<month>7</month><day>4</day><date>04.07.2011</date>")},
        // Without a year neither a year nor a date element, but the other parts.
        {{0, 7, 4}, {}, QStringLiteral("<month>7</month><day>4</day>")},
        {{0, 0, 0}, {}, QString()},
        // Parts that form no date keep their elements but get no date.
        {{2011, 13, 0}, {}, year2011 + QStringLiteral("<month>13</month>")},
        {{2011, 2, 30}, {}, year2011 + QStringLiteral("<month>2</month><day>30</day>")},
        {{2012, 12, 0},
         {},
         QStringLiteral("<year><displayname>2012</displayname></year>"
                        "<month>12</month><date>December 2012</date>")},
        // Each element holds the part as it was passed.
        {{QStringLiteral("2011"), QStringLiteral("07"), Value()},
         {},
         year2011 + QStringLiteral("<month>07</month><date>July 2011</date>")},
        {{QStringLiteral("2011<"), 0, 0},
         {},
         QStringLiteral("<year><displayname>2011&lt;</displayname></year><date>2011</date>")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dates::exportYMDToXMLString(c.date.year, c.date.month, c.date.day, c.format, kUS),
                  c.expected)
            << describe(c.date);
    }
}

TEST(ItemDateTexts, DateElementsAreWrappedInTheNodeAndAppended)
{
    QString xml = QStringLiteral("<comic>");
    dates::exportDateToXMLStringYear(xml, 2011, 0, 0, QStringLiteral("releasedate"), kUS);
    EXPECT_EQ(xml, QStringLiteral("<comic><releasedate><year><displayname>2011</displayname>"
                                  "</year><date>2011</date></releasedate>"));

    // December 31, 2012 lies in the first week of 2013: the year must be the calendar year.
    xml.clear();
    dates::exportDateToXMLStringDate(xml, QDateTime(QDate(2012, 12, 31), QTime(23, 0)),
                                     QStringLiteral("purchasedate"));
    EXPECT_EQ(xml, QStringLiteral("<purchasedate><date>2012-12-31</date><year>2012</year>"
                                  "<month>12</month><day>31</day></purchasedate>"));

    xml = QStringLiteral("x");
    dates::exportDateToXMLStringDate(xml, QDateTime(), QStringLiteral("purchasedate"));
    EXPECT_EQ(xml, QStringLiteral("x"));
}

TEST(ItemDateTexts, DisplayTexts)
{
    const struct {
        PartialDate date;
        Value fromParts; // getDateStringFromYear
        QString asText;  // stringFromDateYear; null for nil
    } cases[] = {
        {{2011, 7, 4}, QStringLiteral("July 4, 2011"), QStringLiteral("July 4, 2011")},
        {{2011, 7, 0}, QStringLiteral("July 2011"), QStringLiteral("July 2011")},
        {{2012, 12, 0}, QStringLiteral("December 2012"), QStringLiteral("December 2012")},
        {{2011, 0, 5}, 2011, QString()},
        {{QStringLiteral("2011"), 0, 5}, QStringLiteral("2011"), QString()},
        {{0, 7, 4}, Value(), QStringLiteral("4 July")},
        {{2011, 13, 0}, 2011, QString()},
        {{0, 0, 0}, Value(), QString()},
        {{-5, 7, 4}, Value(), QString()},
    };
    for (const auto& c : cases) {
        const Value fromParts =
            dates::getDateStringFromYear(c.date.year, c.date.month, c.date.day, kUS);
        EXPECT_EQ(fromParts, c.fromParts) << describe(c.date);
        EXPECT_EQ(fromParts.type(), c.fromParts.type()) << describe(c.date);
        const QString asText =
            dates::stringFromDateYear(c.date.year, c.date.month, c.date.day, kUS);
        EXPECT_EQ(asText, c.asText) << describe(c.date);
        EXPECT_EQ(asText.isNull(), c.asText.isNull()) << describe(c.date);
    }
}

TEST(ItemDateTexts, LongDateStyleNamesNoWeekday)
{
    const QDate date(2011, 7, 4);
    EXPECT_EQ(dates::longDateText(date, kUS), QStringLiteral("July 4, 2011"));
    EXPECT_EQ(dates::longDateText(date, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("4. Juli 2011"));
    EXPECT_EQ(dates::longDateText(date, QLocale(QLocale::French, QLocale::France)),
              QStringLiteral("4 juillet 2011"));
}

TEST(ItemDateTexts, RangeCheck)
{
    const struct {
        Value value;
        bool valid;
    } cases[] = {
        {0, true},
        {12, true},
        {Value(), true},
        {13, false},
        {-1, false},
        {QStringLiteral("12"), true},
        {QStringLiteral("13x"), false},
    };
    for (const auto& c : cases) {
        const auto error = dates::rangeError(c.value, QStringLiteral("Month"), 0, 12);
        EXPECT_EQ(!error.has_value(), c.valid) << c.value.toString().toStdString();
        if (error) {
            EXPECT_EQ(error->domain, QStringLiteral("Pelmora"));
            EXPECT_EQ(error->code, 0);
            EXPECT_EQ(error->description, QStringLiteral("Month must be in range 0 to 12"));
        }
    }
}

TEST(ItemDateTexts, TextHelpers)
{
    const struct {
        QString text;
        QString decoded; // decodeBPString; null for nil
    } decodeCases[] = {
        {QStringLiteral("a%2523b"), QStringLiteral("a%23b")}, // %25 is decoded after %23
        {QStringLiteral("issue%23300%25.jpg"), QStringLiteral("issue#300%.jpg")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral(""), QString()},
        {QString(), QString()},
    };
    for (const auto& c : decodeCases) {
        const QString decoded = dates::decodeBPString(c.text);
        EXPECT_EQ(decoded, c.decoded) << c.text.toStdString();
        EXPECT_EQ(decoded.isNull(), c.decoded.isNull()) << c.text.toStdString();
    }

    const struct {
        QString text;
        QString reversed;
    } reverseCases[] = {
        {QStringLiteral("Lee, Stan"), QStringLiteral("Stan Lee")},
        {QStringLiteral("c, b, a"), QStringLiteral("a b c")},
        {QStringLiteral("Stan Lee"), QStringLiteral("Stan Lee")},
        {QStringLiteral("Lee,Stan"), QStringLiteral("Lee,Stan")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const auto& c : reverseCases)
        EXPECT_EQ(dates::reverseBack(c.text), c.reversed) << c.text.toStdString();
}

TEST(ItemDateTexts, CurrentDateComponentReadsTheGivenClock)
{
    const QDateTime now(QDate(2012, 12, 31), QTime(23, 59), Qt::UTC);
    EXPECT_EQ(dates::getCurrentDateComponent(QStringLiteral("yyyy"), now), 2012);
    EXPECT_EQ(dates::getCurrentDateComponent(QStringLiteral("MM"), now), 12);
    EXPECT_EQ(dates::getCurrentDateComponent(QStringLiteral("d"), now), 31);
    EXPECT_EQ(dates::getCurrentDateComponent(QStringLiteral("MMMM"), now), 0);
}
