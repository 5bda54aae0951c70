/*
 * Decides whether the values typed on a user-defined tab may be stored, and explains a refusal.
 * allowsSave() first reads the controls into the controller's groups, then looks for text that
 * cannot be read, and in multiple edit for dates that do not exist on some selected items. The
 * first problem found becomes an alert, and after it the tab and the field are brought forward.
 * The two question builders only compose the alert, so other checks can use the same words.
 */
#include "editing/widgets/UserValueRefusal.h"

#include "editing/EditTexts.h"
#include "foundation/Alerts.h"
#include "model/entities/CBComic.h"
#include "userfields/UDFValueChecks.h"
#include "userfields/widgets/CBUserDefinedTabView.h"

#include <QTabWidget>

namespace cv::UserValueRefusal
{
namespace
{

using Kind = userfields::UDFUnreadable::Kind;

// The list shows this many items; a longer one ends with how many more there are.
constexpr int kListedItems = 10;

} // namespace

AlertQuestion unreadableQuestion(const userfields::UDFUnreadable& unreadable)
{
    const QString& name = unreadable.fieldName;
    switch (unreadable.kind) {
    case Kind::WholeNumber:
        return {AlertStyle::Warning,
                EditTexts::unreadableTitle(),
                EditTexts::unreadableWholeNumber(unreadable.typed),
                EditTexts::unreadableWholeNumberInformative(name),
                {EditTexts::ok()},
                0,
                0};
    case Kind::Date:
        return {AlertStyle::Warning,
                EditTexts::unreadableTitle(),
                EditTexts::unreadableDate(unreadable.typed),
                EditTexts::unreadableDateInformative(name),
                {EditTexts::ok()},
                0,
                0};
    // Decimal numbers leave the switch for the general wording below, which also gives the
    // function a return value on every path.
    case Kind::DecimalNumber:
        break;
    }
    return {AlertStyle::Warning,
            EditTexts::unreadableTitle(),
            EditTexts::unreadableNumber(unreadable.typed),
            EditTexts::unreadableInformative(name),
            {EditTexts::ok()},
            0,
            0};
}

namespace
{

// The name the item goes by in the undo history and the window title: a comic's series and issue.
QString itemName(const model::CBItem& item)
{
    // Comics are tried first and other collectibles after them; an item that is neither gets an
    // empty name.
    if (const auto* comic = dynamic_cast<const model::CBComic*>(&item))
        return comic->undoString();
    const auto* collectible = dynamic_cast<const model::CBCollectible*>(&item);
    return collectible ? collectible->undoString() : QString();
}

} // namespace

AlertQuestion impossibleQuestion(const userfields::UDFImpossibleDates& impossible)
{
    QStringList lines;
    for (const auto& [item, date] : impossible.items) {
        // The test comes before the append, so the closing line appears only when an eleventh item
        // exists: 10 items give 10 lines, 13 items give 10 lines and one for the 3 left.
        if (lines.size() == kListedItems) {
            lines.append(EditTexts::moreItems(int(impossible.items.size()) - kListedItems));
            break;
        }
        lines.append(EditTexts::impossibleDateItem(itemName(*item), date));
    }
    return {AlertStyle::Warning,
            EditTexts::unreadableTitle(),
            EditTexts::impossibleDates(impossible.field.typed, int(impossible.items.size())),
            EditTexts::impossibleDatesInformative(impossible.field.fieldName, lines),
            {EditTexts::ok()},
            0,
            0};
}

namespace
{

void showField(userfields::CBUserDefinedTabView& view, QTabWidget& tabs, const QString& metaKey)
{
    // The tab comes to the front first, so that the field is on the visible page when it is
    // scrolled to and focused. A key without a control still shows the tab.
    tabs.setCurrentWidget(&view);
    if (QWidget* field = view.controlFor(metaKey)) {
        view.ensureWidgetVisible(field);
        field->setFocus();
    }
}

} // namespace

bool allowsSave(userfields::CBUserDefinedTabView& view, QTabWidget& tabs, Alerts& alerts)
{
    // The checks below look at the controller's groups, not at the controls; without this call
    // they would judge the values of an earlier reading.
    view.readStates();
    const userfields::CBUserDefinedTabController& tab = view.controller();
    if (const auto unreadable = userfields::UDFValueChecks::firstUnreadable(tab.groups())) {
        alerts.ask(unreadableQuestion(*unreadable));
        showField(view, tabs, unreadable->metaKey);
        return false;
    }
    // Only multiple edit goes on to compare the typed parts with each selected item, since a day
    // such as 31 may suit one item's month and not another's.
    if (!tab.isEditingMultiple())
        return true;
    // This comes after the unreadable check, so the parts compared here have already passed as
    // readable.
    if (const auto impossible = userfields::UDFValueChecks::firstImpossibleDates(
            tab.groups(), tab.selectedCollectibles())) {
        alerts.ask(impossibleQuestion(*impossible));
        showField(view, tabs, impossible->field.metaKey);
        return false;
    }
    return true;
}

} // namespace cv::UserValueRefusal
