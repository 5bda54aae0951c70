/*
 * Turns dates held as separate year, month and day values into display text, XML and sync text,
 * and adds a few small text helpers. The date functions first reduce the values to integers with
 * parts, then choose an output by which parts are set. Some check the parts as a calendar date
 * through parsedPartialDate, which fills the gaps; others test only the parts present, so the same
 * incomplete or impossible date can give different results. The functions keep no state between
 * calls, and locale and current time are passed in.
 */
#include "model/entities/ItemDateTexts.h"

#include "foundation/EscapedStrings.h"
#include "model/core/Value.h"

#include <QDate>

#include <algorithm>
#include <limits>

namespace cv::model::ItemDateTexts
{

namespace
{

// A date part as the integer the date operations compare, clamped into the int range.
int part(const Value& value)
{
    // Clamping keeps an oversized number recognisably out of range. A plain narrowing would turn
    // 4294969307 into 2011, a believable year.
    const qint64 number = value.toInt();
    return int(std::clamp<qint64>(number, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

struct Parts {
    int year;
    int month;
    int day;
};

Parts parts(const Value& year, const Value& month, const Value& day)
{
    return {part(year), part(month), part(day)};
}

// The partial date read as a calendar date, a missing year, month or day standing in as 2002, 12
// and 10; nothing when the parts do not name a day of a four-digit year.
std::optional<QDate> parsedPartialDate(const Parts& p)
{
    // The fillers for month and day cannot spoil the other parts, since day 10 exists in every
    // month and December has 31 days. The filler year is not a leap year, so 29 February without a
    // year gives nothing.
    const int year = p.year != 0 ? p.year : 2002;
    const int month = p.month != 0 ? p.month : 12;
    const int day = p.day != 0 ? p.day : 10;
    if (year < 1 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// "MMMM yyyy": the calendar year, never the week-based one, so that December 31 stays in its year.
const QString kMonthYearPattern = QStringLiteral("MMMM yyyy");
const QString kYearPattern = QStringLiteral("yyyy");

// The name and the text are substituted in one arg call, so a "%1" inside the text stays as it is.
// Only the text is escaped; the name must already be a valid element name.
QString element(QLatin1StringView name, const QString& text)
{
    return QStringLiteral("<%1>%2</%1>").arg(name, EscapedStrings::escapedXMLString(text));
}

// The second character is the Arabic comma, which can stand beside the weekday in right-to-left
// patterns.
bool isWeekdaySeparator(QChar c)
{
    return c == u',' || c == u'\u060C' || c.isSpace();
}

} // namespace

QString longDateText(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, longDateFormat(locale));
}

QString longDateFormat(const QLocale& locale)
{
    // Qt's long format is the full one, with the weekday; the long style names no weekday.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // With "dddd, MMMM d, yyyy" the weekday starts at 0 and the loop takes in the comma and blank
    // after it, leaving "MMMM d, yyyy". A pattern without "dddd" is returned unchanged.
    const qsizetype at = format.indexOf(QLatin1String("dddd"));
    if (at >= 0) {
        qsizetype start = at;
        qsizetype end = at + 4;
        while (end < format.size() && isWeekdaySeparator(format[end]))
            ++end;
        // When the weekday ends the pattern, its separator stands before it, so "d MMMM yyyy,
        // dddd" must be trimmed backwards to leave "d MMMM yyyy".
        if (end == format.size()) {
            while (start > 0 && isWeekdaySeparator(format[start - 1]))
                --start;
        }
        format.remove(start, end - start);
    }
    return format;
}

Value getDateStringFromYear(const Value& year, const Value& month, const Value& day,
                            const QLocale& locale)
{
    const Parts p = parts(year, month, day);
    // An impossible date falls through to the next coarser form: 2011, 2, 30 gives February 2011,
    // and 2011, 13, 5 gives just the year.
    if (p.year > 0 && p.month > 0 && p.day > 0) {
        const QDate date(p.year, p.month, p.day);
        if (date.isValid())
            return longDateText(date, locale);
    }
    if (p.year > 0 && p.month > 0) {
        // Every month has a day 4, so this test depends on the year and month alone.
        const QDate date(p.year, p.month, 4);
        if (date.isValid())
            return locale.toString(date, kMonthYearPattern);
    }
    if (p.year > 0)
        return year;
    return {};
}

QString stringFromDateYear(const Value& year, const Value& month, const Value& day,
                           const QLocale& locale)
{
    const Parts p = parts(year, month, day);
    // The parts are checked together before a style is chosen, so unlike getDateStringFromYear,
    // 2011, 2, 30 gives no text here instead of a coarser one.
    const std::optional<QDate> date = parsedPartialDate(p);
    if (!date)
        return {};
    if (p.year != 0 && p.month != 0 && p.day != 0)
        return longDateText(*date, locale);
    if (p.year != 0 && p.month != 0)
        return locale.toString(*date, kMonthYearPattern);
    // The date carries the filler year at this point, so the pattern must not show a year.
    if (p.day != 0 && p.month != 0)
        return locale.toString(*date, QStringLiteral("d MMMM"));
    return {};
}

QString exportYMDToXMLString(const Value& year, const Value& month, const Value& day,
                             const QString& dateFormat, const QLocale& locale)
{
    const Parts p = parts(year, month, day);
    QString xml;
    // These elements are written from the passed values without a calendar check. Year 2011 with
    // month 13 still yields both elements, and only the date element is left out.
    if (p.year > 0) {
        xml += QStringLiteral("<year><displayname>%1</displayname></year>")
                   .arg(EscapedStrings::escapedXMLString(year.toString()));
    }
    if (p.month > 0)
        xml += element(QLatin1StringView("month"), month.toString());
    if (p.day > 0)
        xml += element(QLatin1StringView("day"), day.toString());

    const std::optional<QDate> date = parsedPartialDate(p);
    if (p.year <= 0 || !date)
        return xml;
    QString text;
    // A caller's pattern is applied to the filled-in date, so "yyyy-MM-dd" with only the year 2011
    // set shows 2011-12-10. The built-in styles show set parts only; a year and day without a
    // month come out as the year.
    if (!dateFormat.isEmpty())
        text = locale.toString(*date, dateFormat);
    else if (p.day != 0 && p.month != 0)
        text = longDateText(*date, locale);
    else if (p.month != 0)
        text = locale.toString(*date, kMonthYearPattern);
    else
        text = locale.toString(*date, kYearPattern);
    return xml + element(QLatin1StringView("date"), text);
}

void exportDateToXMLStringYear(QString& xml, const Value& year, const Value& month,
                               const Value& day, const QString& nodeName, const QLocale& locale)
{
    // The enclosing element is appended even when no part is set, whereas
    // exportDateToXMLStringDate appends nothing for an invalid date.
    xml += QStringLiteral("<%1>").arg(nodeName);
    xml += exportYMDToXMLString(year, month, day, QString(), locale);
    xml += QStringLiteral("</%1>").arg(nodeName);
}

void exportDateToXMLStringDate(QString& xml, const QDateTime& date, const QString& nodeName)
{
    if (!date.isValid())
        return;
    // The conversion can change the day: 23:30 UTC on July 3 is July 4 in a zone two hours ahead.
    const QDate local = date.toLocalTime().date();
    // The C locale keeps the digits ASCII, so the XML does not vary with the user's language.
    const QLocale c = QLocale::c();
    xml += QStringLiteral("<%1>").arg(nodeName);
    xml += QStringLiteral("<date>%1</date>").arg(c.toString(local, QStringLiteral("yyyy-MM-dd")));
    xml += QStringLiteral("<year>%1</year>").arg(c.toString(local, kYearPattern));
    xml += QStringLiteral("<month>%1</month>").arg(c.toString(local, QStringLiteral("MM")));
    xml += QStringLiteral("<day>%1</day>").arg(c.toString(local, QStringLiteral("dd")));
    xml += QStringLiteral("</%1>").arg(nodeName);
}

QString exportDateToNimboraString(const Value& year, const Value& month, const Value& day)
{
    const Parts p = parts(year, month, day);
    // The parts are not checked against the calendar here. A day counts only together with a
    // month, so 2011 with day 4 and no month gives "2011".
    if (p.year != 0 && p.month != 0 && p.day != 0)
        return QString::asprintf("%d/%02d/%02d", p.year, p.month, p.day);
    if (p.year != 0 && p.month != 0)
        return QString::asprintf("%d/%02d", p.year, p.month);
    if (p.month != 0 && p.day != 0)
        return QString::asprintf("%02d/%02d", p.month, p.day);
    if (p.year != 0)
        return QString::number(p.year);
    return QLatin1String("");
}

std::optional<ValidationError> rangeError(const Value& value, const QString& fieldName,
                                          int lowerLimit, int upperLimit)
{
    if (value.isNil())
        return std::nullopt;
    // A value that is set but not a number counts as 0, so it fails when the lower limit is 1,
    // while a nil value has already passed.
    const qint64 number = value.toInt();
    if (number >= lowerLimit && number <= upperLimit)
        return std::nullopt;
    return ValidationError{QString(kValidationErrorDomain), 0,
                           QStringLiteral("%1 must be in range %2 to %3")
                               .arg(fieldName)
                               .arg(lowerLimit)
                               .arg(upperLimit)};
}

QString decodeBPString(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString decoded = text;
    // The order matters: an encoded percent sign followed by "23" must stay "%23".
    decoded.replace(QLatin1String("%23"), QLatin1String("#"), Qt::CaseInsensitive);
    // Replaced text is not scanned again, so "%2525" becomes "%25" and one call removes one level
    // of encoding.
    decoded.replace(QLatin1String("%25"), QLatin1String("%"), Qt::CaseInsensitive);
    return decoded;
}

QString reverseBack(const QString& text)
{
    // Only a comma followed by a blank separates parts: "A, B, C" becomes "C B A", while
    // "Lee,Stan" is one part and comes back unchanged.
    QStringList names = text.split(QLatin1String(", "));
    std::reverse(names.begin(), names.end());
    return names.join(QLatin1Char(' '));
}

// The time is formatted as it is passed, without conversion to another zone, so the caller decides
// whose calendar day counts. The pattern should produce digits only; "MM" in July gives "07" and
// so 7.
int getCurrentDateComponent(const QString& pattern, const QDateTime& now)
{
    // The C locale keeps the digits ASCII whatever the user's language.
    const qint64 value = intFromText(QLocale::c().toString(now, pattern));
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

} // namespace cv::model::ItemDateTexts
