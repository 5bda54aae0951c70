#pragma once

#include "userfields/CBUserDefinedTabController.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace cv::userfields
{

// A user-defined field whose controls hold text that cannot be stored as its kind of value.
struct UDFUnreadable {
    enum class Kind { WholeNumber, DecimalNumber, Date };
    Kind kind = Kind::WholeNumber;
    int tag = 0; // the group's position on its tab
    QString fieldName;
    QString metaKey;
    QString typed; // what the user typed, a date's parts written in the user's date order
};

// An edit of several items that would give some of them a date that does not exist once each
// item's own parts fill the boxes left blank (day 31 typed onto items stored in February).
struct UDFImpossibleDates {
    UDFUnreadable field; // kind Date; `typed` holds the parts typed, in the user's date order
    struct Item {
        model::CBItem* item = nullptr;
        QString date; // the date it would get, in the user's date order
    };
    std::vector<Item> items; // in the order edited
};

// The checks a user-defined tab's values pass before the edit window writes them: saving text
// that is no value would put 0 or a date that does not exist in place of the stored value.
namespace UDFValueChecks
{

// Empty (the value is emptied) or a whole number, blanks around it allowed: "abc12" and "12abc"
// are not.
bool isWholeNumber(const QString& text);
// Empty or a number as the decimals field reads it.
bool isDecimal(const QString& text);
// The boxes of a date: each empty, 0 (no part) or a whole number within its range (day 1-31,
// month 1-12, year 1-9999), and a day and month that exist together (in that year when one is
// given; 29 February without a year).
bool isDate(const QString& year, const QString& month, const QString& day);

// The date's boxes that are not empty, in the order the locale's short date writes day, month
// and year, joined by "/": "31/2/1990" in British English, "2/29/1999" in American.
QString dateText(const QString& year, const QString& month, const QString& day,
                 const QLocale& locale = QLocale());

// The first group, in tab order, whose controls hold what cannot be stored; nothing when every
// group can be saved. A control the user cleared in multiple edit (its clear flag) holds nothing.
std::optional<UDFUnreadable> firstUnreadable(const std::vector<UDFGroupState>& groups);

// Multiple edit, after firstUnreadable found nothing: the first date group, in tab order, whose
// typed parts combined with an edited item's own give that item a date that does not exist, with
// every such item. A group with no box typed in or cleared leaves the items' dates as they are
// and is passed over.
std::optional<UDFImpossibleDates> firstImpossibleDates(const std::vector<UDFGroupState>& groups,
                                                       const model::ObjectList& items);

} // namespace UDFValueChecks

} // namespace cv::userfields
