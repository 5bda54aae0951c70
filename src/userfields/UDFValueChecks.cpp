/*
 * Decides whether the text in a tab's controls can be stored as a whole number, a decimal or a
 * date. Small parsers judge one text each, and two walks over the groups apply them and stop at
 * the first group that fails. firstUnreadable looks at the controls alone; firstImpossibleDates
 * then merges typed date parts with each item's own parts, so it relies on the first walk having
 * passed. Nothing is stored or changed here.
 */
#include "userfields/UDFValueChecks.h"

#include "model/entities/CBItem.h"
#include "registry/UserDefinedFieldDefinition.h"
#include "userfields/UDFDecimalText.h"

#include <QDate>

#include <algorithm>
#include <array>

namespace cv::userfields
{
namespace
{

using namespace UserDefinedFieldType;

// Only ASCII 0 to 9 count, so a sign, a decimal point or digits of another script fail, as does
// empty text.
bool isDigits(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A box's part: 0 when empty or 0, -1 when it holds something other than digits.
int partOf(const QString& box)
{
    const QString text = box.trimmed();
    if (text.isEmpty())
        return 0;
    // Nine digits at most keep the value (up to 999999999) inside an int, so toInt below cannot
    // overflow.
    if (!isDigits(text) || text.size() > 9)
        return -1;
    return text.toInt();
}

} // namespace

bool UDFValueChecks::isWholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    bool ok = false;
    // Only the flag matters: it is false for stray characters and also for a number beyond 64
    // bits, such as 9223372036854775808.
    static_cast<void>(trimmed.toLongLong(&ok));
    return ok;
}

bool UDFValueChecks::isDecimal(const QString& text)
{
    return text.trimmed().isEmpty() || UDFDecimalText::parse(text).has_value();
}

bool UDFValueChecks::isDate(const QString& year, const QString& month, const QString& day)
{
    const int y = partOf(year);
    const int m = partOf(month);
    const int d = partOf(day);
    if (y < 0 || m < 0 || d < 0 || y > 9999 || m > 12 || d > 31)
        return false;
    // Without both a day and a month there is no calendar day to test, so day 31 alone passes, as
    // does a year with only a month.
    if (d == 0 || m == 0)
        return true;
    // Without a year any leap day is a day.
    return QDate(y > 0 ? y : 2000, m, d).isValid();
}

QString UDFValueChecks::dateText(const QString& year, const QString& month, const QString& day,
                                 const QLocale& locale)
{
    // The first d, M and y in the pattern give the order: "M/d/yy" puts them at 2, 0 and 5, so the
    // month is written first.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    std::array<std::pair<qsizetype, QString>, 3> parts{{{format.indexOf(u'd'), day.trimmed()},
                                                        {format.indexOf(u'M'), month.trimmed()},
                                                        {format.indexOf(u'y'), year.trimmed()}}};
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList written;
    for (const auto& [position, text] : parts) {
        if (!text.isEmpty())
            written.append(text);
    }
    return written.join(u'/');
}

std::optional<UDFUnreadable> UDFValueChecks::firstUnreadable(const std::vector<UDFGroupState>& groups)
{
    for (const UDFGroupState& group : groups) {
        // Filled in before the check with the whole-number kind; the other cases overwrite the
        // kind, and a date also the typed text.
        UDFUnreadable found{UDFUnreadable::Kind::WholeNumber, group.tag, group.field.fieldName,
                            group.field.metaKey, group.text.trimmed()};
        switch (group.field.fieldType) {
        case WholeNumber:
            if (!group.clear && !isWholeNumber(group.text))
                return found;
            break;
        case DecimalNumber:
            found.kind = UDFUnreadable::Kind::DecimalNumber;
            if (!group.clear && !isDecimal(group.text))
                return found;
            break;
        case Date: {
            // A date group keeps its year in `text`, and each of the three boxes has its own clear
            // flag.
            const QString year = group.clear ? QString() : group.text;
            const QString month = group.clearMonth ? QString() : group.month;
            const QString day = group.clearDay ? QString() : group.day;
            if (!isDate(year, month, day)) {
                found.kind = UDFUnreadable::Kind::Date;
                found.typed = dateText(year, month, day);
                return found;
            }
            break;
        }
        default:
            break;
        }
    }
    return std::nullopt;
}

std::optional<UDFImpossibleDates>
UDFValueChecks::firstImpossibleDates(const std::vector<UDFGroupState>& groups,
                                     const model::ObjectList& items)
{
    const QString& leave = CBUserDefinedTabController::kLeave;
    // A part kept or stored as 0 is no part, and the message shows none.
    const auto shown = [&leave](const QString& part) {
        // Text that is not digits reads as -1 rather than 0, so it is still shown.
        return part == leave || partOf(part) == 0 ? QString() : part;
    };
    for (const UDFGroupState& group : groups) {
        if (group.field.fieldType != Date)
            continue;
        const UDFDateParts typed = CBUserDefinedTabController::typedDateParts(group);
        if (typed.year == leave && typed.month == leave && typed.day == leave)
            continue;
        // Typed in full, the date is the same for every item: it is looked at once.
        if (typed.year != leave && typed.month != leave && typed.day != leave &&
            isDate(typed.year, typed.month, typed.day))
            continue;
        UDFImpossibleDates found{
            {UDFUnreadable::Kind::Date, group.tag, group.field.fieldName, group.field.metaKey,
             dateText(shown(typed.year), shown(typed.month), shown(typed.day))},
            {}};
        for (model::Reflectable* object : items) {
            auto* item = dynamic_cast<model::CBItem*>(object);
            if (!item)
                continue;
            // With only day 31 typed, an item stored in February 1990 gets 31, 2, 1990 and is
            // listed, while one stored in March passes.
            const UDFDateParts parts =
                CBUserDefinedTabController::datePartsFor(typed, *item, group.field);
            if (!isDate(parts.year, parts.month, parts.day))
                found.items.push_back(
                    {item, dateText(shown(parts.year), shown(parts.month), shown(parts.day))});
        }
        // A group that fits every item is passed over and the next one is tried.
        if (!found.items.empty())
            return found;
    }
    return std::nullopt;
}

} // namespace cv::userfields
