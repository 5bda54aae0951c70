/*
 * Converts stored model values into what is displayed, as texts or icon names, and for a few code
 * tables back again. Each conversion is a function without state of its own, taking the value and
 * the settings, and is listed by name in one constant table. A caller gives a name to
 * transformedValue, which finds the entry and runs its forward function, or hands the value back
 * unchanged when no entry has that name. The functions after the table format dates and convert
 * numbers to and from a text that does not depend on the user's locale.
 */
#include "model/entities/ValueTransformers.h"

#include "model/core/Value.h"
#include "model/entities/ItemDateTexts.h"

#include <QDateTime>

#include <algorithm>
#include <array>
#include <limits>

namespace cv::model::ValueTransformers
{

namespace
{

using namespace Qt::StringLiterals;

// The integer a transformer reads from its input: numbers and texts by their integer value, nil
// as 0; clamped so that a huge stored number cannot wrap into a valid code.
int integerValue(const Value& value)
{
    // A plain cast would turn 4294967298 into 2, a valid status; clamped to 2147483647 it lies
    // outside every text table here.
    return int(std::clamp<qint64>(value.toInt(), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

// The text at `code` of a table of texts; nil outside it.
template <std::size_t N>
Value textAt(const std::array<QStringView, N>& texts, int code)
{
    // The negative test has to come before the cast to an unsigned index. With five texts, codes 0
    // to 4 give a text and 5 gives nil.
    if (code < 0 || code >= int(N))
        return {};
    return texts[std::size_t(code)].toString();
}

// The code of a text that matches a table entry exactly; nil for anything else.
template <std::size_t N>
Value codeOf(const std::array<QStringView, N>& texts, const Value& value)
{
    if (!value.isString())
        return {};
    // Case counts: "Wanted" gives 1, while "wanted" gives nil.
    const auto at = std::find(texts.begin(), texts.end(), value.stringRef());
    if (at == texts.end())
        return {};
    return int(at - texts.begin());
}

// A non-empty text whose integer value lies within the range, passed on unchanged.
Value textInRange(const Value& value, int low, int high)
{
    // A value holding a number instead of a text gives nil, even when the number is within the
    // range.
    if (!value.isString() || value.stringRef().isEmpty())
        return {};
    const qint64 number = value.toInt();
    return number >= low && number <= high ? value : Value();
}

// Drops the zeros after the decimal separator, and the separator when nothing follows it.
QString withoutTrailingZeros(QString text, const QString& decimalPoint)
{
    // Without this test a whole number would lose its own zeros, "100" ending up as "1".
    if (!text.contains(decimalPoint))
        return text;
    // The loop cannot run past the separator, which is not a zero: "12.500" stops at "12.5", and
    // "12.000" at "12.", whose separator is then removed.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(decimalPoint))
        text.chop(decimalPoint.size());
    return text;
}

// Decimal style: grouped, at most three decimals.
QString decimalText(double number, const QLocale& locale)
{
    // In an English locale 1234.5 is first written "1,234.500" and then cut to "1,234.5".
    return withoutTrailingZeros(locale.toString(number, 'f', 3), locale.decimalPoint());
}

bool isPositive(const Value& value)
{
    return !value.isNil() && value.toDouble() > 0;
}

// The first part is not split any further: 125 gives "2:05" and 3725 gives "62:05".
QString minutesAndSeconds(int total)
{
    return QString::asprintf("%i:%02i", total / 60, total % 60);
}

// The position of a text is its status code, read in both directions, so reordering the entries
// changes what stored codes mean. collectionStatusIcon has its own upper bound of 4, which must
// follow the size of this table.
constexpr std::array<QStringView, 5> kStatusTexts{u"Not In Collection", u"Wanted", u"In Collection",
                                                  u"For Sale", u"On Order"};

// Code 1 is written with the single fraction character, and the reverse lookup accepts only that
// same spelling.
constexpr std::array<QStringView, 4> kRPMTexts{u"N/A", u"33 \u2153", u"45", u"78"};

// Indexed by a bool in color(): false is the first text, true the second.
constexpr std::array<QStringView, 2> kColorTexts{u"Color", u"Black & White"};

// The empty text, which a cell shows as blank, as opposed to nil.
Value emptyText()
{
    return QString(u""_s);
}

// One function per transformer, in the order of the registry.

Value day(const Value& v, const TransformerSettings&)
{
    return textInRange(v, 1, 31);
}

Value month(const Value& v, const TransformerSettings&)
{
    return textInRange(v, 1, 12);
}

Value year(const Value& v, const TransformerSettings&)
{
    return textInRange(v, 1000, 9999);
}

// The type of the result varies: nil gives the integer 0, "yes" and "no" in any case give a bool,
// and anything else is read as a double.
Value stringNumber(const Value& v, const TransformerSettings&)
{
    if (v.isNil())
        return 0;
    if (v.isString()) {
        if (v.stringRef().compare(u"yes", Qt::CaseInsensitive) == 0)
            return true;
        if (v.stringRef().compare(u"no", Qt::CaseInsensitive) == 0)
            return false;
    }
    return v.toDouble();
}

// Nil reads as 0 and so shows "Not Rated". 1 has its own case for the singular; 4 gives "4 Stars".
Value ratingString(const Value& v, const TransformerSettings&)
{
    switch (const int rating = integerValue(v)) {
    case 0:
        return u"Not Rated"_s;
    case 1:
        return u"1 Star"_s;
    default:
        return u"%1 Stars"_s.arg(rating);
    }
}

// Only exactly 1 has an icon. Two entries of the table share this function.
Value readItIcon(const Value& v, const TransformerSettings&)
{
    return integerValue(v) == 1 ? Value(QString(TransformerIcons::kReadIt)) : Value();
}

// Nil reads as 0 and therefore gets the icon of status 0, not a blank. Status 2 gives the prefix
// followed by "2.png".
Value collectionStatusIcon(const Value& v, const TransformerSettings&)
{
    const int status = integerValue(v);
    if (status < 0 || status > 4)
        return {};
    return TransformerIcons::kStatusPrefix + QString::number(status) + u".png"_s;
}

Value collectionStatus(const Value& v, const TransformerSettings&)
{
    return textAt(kStatusTexts, integerValue(v));
}

Value collectionStatusReverse(const Value& v, const TransformerSettings&)
{
    return codeOf(kStatusTexts, v);
}

Value rpm(const Value& v, const TransformerSettings&)
{
    return textAt(kRPMTexts, integerValue(v));
}

Value rpmReverse(const Value& v, const TransformerSettings&)
{
    return codeOf(kRPMTexts, v);
}

Value decimal(const Value& v, const TransformerSettings& s)
{
    // The formatter sees the number as a float: what rounds to 0 there is no amount.
    if (v.isNil() || !(float(v.toDouble()) > 0))
        return {};
    // The double itself is formatted, so a small amount that passes the test, such as 0.0004, is
    // rounded to "0.000" and shown as "0".
    return decimalText(v.toDouble(), s.locale);
}

// Nil, zero and negative amounts give nil instead of a formatted zero.
Value currency(const Value& v, const TransformerSettings& s)
{
    if (!isPositive(v))
        return {};
    return s.locale.toCurrencyString(v.toDouble());
}

Value boolText(const Value& v, const TransformerSettings&)
{
    return v.toBool() ? u"Yes"_s : u"No"_s;
}

Value dateShortString(const Value& v, const TransformerSettings& s)
{
    if (v.type() != Value::Type::DateTime)
        return emptyText();
    const QDateTime date = v.toDateTime();
    if (!date.isValid())
        return emptyText();
    // Converted to local time before the date is taken, as a moment late in the evening in UTC may
    // already belong to the next day for the user.
    return shortDateText(date.toLocalTime().date(), {}, s.locale);
}

Value syncChangeIcon(const Value& v, const TransformerSettings&)
{
    switch (integerValue(v)) {
    case 1:
        return QString(TransformerIcons::kChangesAdd);
    case 2:
        return QString(TransformerIcons::kChangesUpdate);
    case 3:
        return QString(TransformerIcons::kChangesDelete);
    default:
        return {};
    }
}

// Format 2 splits minutes into hours and minutes by the same division by 60 as seconds: 135 gives
// "2:15", and in any other format "135 mins".
Value minutesHours(const Value& v, const TransformerSettings& s)
{
    if (v.isNil())
        return emptyText();
    const int minutes = integerValue(v);
    if (s.timeFormatHoursMins == 2)
        return minutesAndSeconds(minutes);
    return u"%1 mins"_s.arg(minutes);
}

// Nil stays blank, while a stored 0 shows "0:00".
Value minutesSecs(const Value& v, const TransformerSettings&)
{
    if (v.isNil())
        return emptyText();
    return minutesAndSeconds(integerValue(v));
}

Value color(const Value& v, const TransformerSettings&)
{
    return kColorTexts[v.toBool() ? 1 : 0].toString();
}

Value colorReverse(const Value& v, const TransformerSettings&)
{
    return codeOf(kColorTexts, v);
}

constexpr TransformerOutput kValue = TransformerOutput::Value;
constexpr TransformerOutput kIcon = TransformerOutput::IconName;

// Each entry holds the name, the kind of output, the forward function and the reverse one, nullptr
// where there is none. Names are matched letter for letter, so respelling one here makes its
// callers get their values back untransformed. The array size has to be kept equal to the number
// of entries.
const std::array<ValueTransformer, 18> kTransformers{{
    {"CBDayTransformer"_L1, kValue, day, nullptr},
    {"CBMonthTransformer"_L1, kValue, month, nullptr},
    {"CBYearTransformer"_L1, kValue, year, nullptr},
    {"CBStringNumberTransformer"_L1, kValue, stringNumber, nullptr},
    {"CBRatingStringTranformer"_L1, kValue, ratingString, nullptr},
    {"CBNumberReadItIconTransformer"_L1, kIcon, readItIcon, nullptr},
    {"CBNumberSeenItIconTransformer"_L1, kIcon, readItIcon, nullptr},
    {"CBNumberCollectionStatusIconTransformer"_L1, kIcon, collectionStatusIcon, nullptr},
    {"CBNumberCollectionStatusTransformer"_L1, kValue, collectionStatus, collectionStatusReverse},
    {"CBNumberRPMTransformer"_L1, kValue, rpm, rpmReverse},
    {"CBNumberDecimalTransformer"_L1, kValue, decimal, nullptr},
    {"CBNumberCurrencyTransformer"_L1, kValue, currency, nullptr},
    {"CBNumberBoolTransformer"_L1, kValue, boolText, nullptr},
    {"CBDateShortStringTransformer"_L1, kValue, dateShortString, nullptr},
    {"CBSyncChangeNumberTransformer"_L1, kIcon, syncChangeIcon, nullptr},
    {"CBMinutesHoursTransformer"_L1, kValue, minutesHours, nullptr},
    {"CBMinutesSecsTransformer"_L1, kValue, minutesSecs, nullptr},
    {"CBNumberColorTransformer"_L1, kValue, color, colorReverse},
}};

} // namespace

std::span<const ValueTransformer> all()
{
    return kTransformers;
}

// The pointer leads into the constant table: it stays valid while the program runs and must not be
// deleted.
const ValueTransformer* named(QStringView className)
{
    if (className.isEmpty())
        return nullptr;
    const auto at =
        std::find_if(kTransformers.begin(), kTransformers.end(),
                     [className](const ValueTransformer& t) { return t.name == className; });
    return at == kTransformers.end() ? nullptr : &*at;
}

Value transformedValue(QStringView className, const Value& value,
                       const TransformerSettings& settings)
{
    const ValueTransformer* transformer = named(className);
    return transformer ? transformer->transform(value, settings) : value;
}

// The fullest combination is tested first, since a later test would also accept it and drop a
// part. Day and year without the month give the year alone; a day or a month on its own gives the
// empty text, as does an invalid date.
QString shortDateText(const QDate& date, DateParts parts, const QLocale& locale)
{
    if (!date.isValid())
        return u""_s;
    if (parts.day && parts.month && parts.year)
        return ItemDateTexts::longDateText(date, locale);
    if (parts.year && parts.month)
        return locale.toString(date, u"MMMM yyyy"_s);
    if (parts.day && parts.month)
        return locale.toString(date, u"d MMMM"_s);
    if (parts.year)
        return locale.toString(date, u"yyyy"_s);
    return u""_s;
}

QString numberToInternalString(const Value& number)
{
    if (number.isNil() || !(float(number.toDouble()) > 0))
        return {};
    const QLocale c = QLocale::c();
    QString text = c.toString(number.toDouble(), 'f', 3);
    text.remove(c.groupSeparator());
    return withoutTrailingZeros(text, c.decimalPoint());
}

// Reads in the same C locale that numberToInternalString writes. Text that is not a number as a
// whole gives nil, not 0, so a caller can tell it from a real zero.
Value internalStringToNumber(const QString& text)
{
    if (text.isEmpty())
        return {};
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return ok ? Value(number) : Value();
}

} // namespace cv::model::ValueTransformers
