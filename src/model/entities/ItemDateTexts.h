#pragma once

#include "model/core/ValueFwd.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// The stateless date and text operations every item offers. Items store most dates as three
// separate parts (year, month, day), any of which may be missing; these turn such a partial date
// into display texts and XML, and check the parts' ranges. A part is read by its integer value:
// "set" means other than 0, "positive" above 0, and a part that is not a number counts as 0.
// Month names and the long date style follow the given locale; years are calendar years.
namespace cv::model::ItemDateTexts
{

// The error domain of the range check.
inline constexpr QLatin1StringView kValidationErrorDomain{"Pelmora"};

struct ValidationError {
    QString domain;
    int code = 0;
    QString description;
};

// The display text of a partial date: the long date style for a full date, the month name and
// year (of the month's 4th day) for a year and month, the year part itself as it was passed for
// a year alone, nil otherwise.
Value getDateStringFromYear(const Value& year, const Value& month, const Value& day,
                            const QLocale& locale);

// The display text of a partial date: the long date style for a full date, month name and year,
// day and month name; null when the parts do not form a date or only the year is set.
QString stringFromDateYear(const Value& year, const Value& month, const Value& day,
                           const QLocale& locale);

// The date elements of the item XML: "<year><displayname>…</displayname></year>",
// "<month>…</month>", "<day>…</day>" for the positive parts, then "<date>…</date>" when the year
// is positive and the parts form a date. `dateFormat`, when not empty, replaces the chosen style.
QString exportYMDToXMLString(const Value& year, const Value& month, const Value& day,
                             const QString& dateFormat, const QLocale& locale);

// Appends "<nodeName>", the elements of exportYMDToXMLString without a pattern, "</nodeName>".
void exportDateToXMLStringYear(QString& xml, const Value& year, const Value& month,
                               const Value& day, const QString& nodeName, const QLocale& locale);

// Appends a stored date as "<nodeName><date>yyyy-MM-dd</date><year>…</year><month>MM</month>
// <day>dd</day></nodeName>", in local time; nothing for a null date.
void exportDateToXMLStringDate(QString& xml, const QDateTime& date, const QString& nodeName);

// The date text of the older whole-collection sync: "2011/07/04", "2011/07", "07/04", "2011" or
// an empty text, by which parts are set.
QString exportDateToNimboraString(const Value& year, const Value& month, const Value& day);

// The range check of the year, month and day validators: no error when the value is nil or its
// integer value lies within the limits (both included); else "<field> must be in range <lower>
// to <upper>" in the validation domain, code 0.
std::optional<ValidationError> rangeError(const Value& value, const QString& fieldName,
                                          int lowerLimit, int upperLimit);

// A text of the online database with "%23" turned into "#" and then "%25" into "%" (any letter
// case); null for an empty text.
QString decodeBPString(const QString& text);

// A name written last name first ("Lee, Stan") turned around ("Stan Lee"): the parts between
// ", " in reverse order, joined by single blanks.
QString reverseBack(const QString& text);

// The integer value of `now` formatted with `pattern` ("yyyy" gives the year).
int getCurrentDateComponent(const QString& pattern, const QDateTime& now);

// The platform's long date style without the weekday ("July 4, 2011" in American English).
QString longDateText(const QDate& date, const QLocale& locale);
// The pattern of that style.
QString longDateFormat(const QLocale& locale);

} // namespace cv::model::ItemDateTexts
