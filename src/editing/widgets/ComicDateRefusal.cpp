#include "editing/widgets/ComicDateRefusal.h"

#include "editing/FieldTable.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBEditItemWindow.h"
#include "editing/widgets/UserValueRefusal.h"
#include "foundation/Alerts.h"
#include "model/entities/CBCollectible.h"
#include "userfields/UDFValueChecks.h"

#include <QLabel>
#include <QTabWidget>

#include <array>

namespace cv::ComicDateRefusal
{
namespace
{

using userfields::UDFValueChecks::dateText;
using userfields::UDFValueChecks::isDate;

enum Part { Year, Month, Day };

// One date's boxes, in the order year, month, day.
struct DateBoxes {
    std::array<const FieldTable::Entry*, 3> entries{};
    std::array<CBClearableComboBox*, 3> boxes{};
};

// The comic's dates: every date row whose key ends in "Year", with the month and day rows that
// share its stem.
QList<DateBoxes> datesOf(const CBEditItemWindow& window)
{
    QList<DateBoxes> dates;
    for (const FieldTable::Entry& entry : FieldTable::comic()) {
        const QString& key = entry.row.key;
        if (entry.row.save != SaveRule::Date || !key.endsWith(u"Year"))
            continue;
        const QString stem = key.chopped(4);
        DateBoxes date;
        date.entries = {&entry, FieldTable::find(stem + QStringLiteral("Month")),
                        FieldTable::find(stem + QStringLiteral("Day"))};
        bool complete = true;
        for (int part = Year; part <= Day; ++part) {
            const FieldTable::Entry* row = date.entries[part];
            date.boxes[part] =
                row ? qobject_cast<CBClearableComboBox*>(window.control(row->row.key)) : nullptr;
            complete = complete && date.boxes[part];
        }
        if (complete)
            dates.append(date);
    }
    return dates;
}

FieldEntry entryOf(const CBClearableComboBox& box)
{
    FieldEntry entry;
    entry.text = box.currentText();
    entry.clearAll = box.isClearMultipleValuesSet();
    return entry;
}

// A part stored or typed as 0 is no part, and a message shows none.
QString shown(const QString& part)
{
    bool number = false;
    const int value = part.trimmed().toInt(&number);
    return number && value == 0 ? QString() : part.trimmed();
}

QString textOf(const std::array<QString, 3>& parts)
{
    return dateText(shown(parts[Year]), shown(parts[Month]), shown(parts[Day]));
}

// The date's name in the messages: the year box's label with "Date" for "Year" ("Release
// Date"), the label as it stands when the user named the field otherwise.
QString nameOf(const CBEditItemWindow& window, const DateBoxes& date)
{
    const QLabel* label = window.labelOf(date.entries[Year]->row.key);
    QString name = label ? label->text().remove(u':').trimmed() : date.entries[Year]->label;
    if (name.endsWith(u" Year"))
        name = name.chopped(4) + QStringLiteral("Date");
    return name;
}

// The box to show: the day when one is typed, else the month, else the year, as the day is
// the part that most often does not fit.
void showDate(CBEditItemWindow& window, const DateBoxes& date)
{
    CBClearableComboBox* box = date.boxes[Year];
    for (int part = Day; part >= Year; --part) {
        if (!date.boxes[part]->currentText().trimmed().isEmpty()) {
            box = date.boxes[part];
            break;
        }
    }
    QTabWidget* tabs = window.tabView();
    for (QWidget* page = box; tabs && page; page = page->parentWidget()) {
        if (const int index = tabs->indexOf(page); index >= 0) {
            tabs->setCurrentIndex(index);
            break;
        }
    }
    box->setFocus();
}

// The date `item` would get: each box's save decision, or the item's own part where the box
// leaves it.
std::array<QString, 3> partsFor(const model::CBCollectible& item, const DateBoxes& date,
                                const std::array<ValueTransfer::Decision, 3>& decisions)
{
    std::array<QString, 3> parts;
    for (int part = Year; part <= Day; ++part) {
        parts[part] = decisions[part] ? decisions[part]->toString()
                                      : item.valueForKey(date.entries[part]->row.key).toString();
    }
    return parts;
}

// The first refusal the date calls for, asked of the user; false when the date can be saved.
bool refuses(CBEditItemWindow& window, const DateBoxes& date, Alerts& alerts)
{
    const bool multiple = window.isEditingMultiple();
    std::array<QString, 3> typed;
    std::array<ValueTransfer::Decision, 3> decisions;
    bool leavesAll = true;
    for (int part = Year; part <= Day; ++part) {
        const FieldEntry entry = entryOf(*date.boxes[part]);
        typed[part] = entry.clearAll ? QString() : entry.text.trimmed();
        decisions[part] = FieldRules::save(date.entries[part]->row, entry, multiple);
        leavesAll = leavesAll && !decisions[part];
    }
    userfields::UDFUnreadable field{userfields::UDFUnreadable::Kind::Date, 0, nameOf(window, date),
                                    date.entries[Year]->row.key, textOf(typed)};
    if (!isDate(typed[Year], typed[Month], typed[Day])) {
        alerts.ask(UserValueRefusal::unreadableQuestion(field));
        showDate(window, date);
        return true;
    }
    // Boxes that leave every comic's parts as they are change no date.
    if (!multiple || leavesAll)
        return false;
    userfields::UDFImpossibleDates impossible{field, {}};
    for (model::CBCollectible* item : window.selectedCollectibles()) {
        const std::array<QString, 3> parts = partsFor(*item, date, decisions);
        if (!isDate(parts[Year], parts[Month], parts[Day]))
            impossible.items.push_back({item, textOf(parts)});
    }
    if (impossible.items.empty())
        return false;
    alerts.ask(UserValueRefusal::impossibleQuestion(impossible));
    showDate(window, date);
    return true;
}

} // namespace

bool allowsSave(CBEditItemWindow& window, Alerts& alerts)
{
    for (const DateBoxes& date : datesOf(window)) {
        if (refuses(window, date, alerts))
            return false;
    }
    return true;
}

} // namespace cv::ComicDateRefusal
