/*
 * Decides whether each menu command is enabled and visible for the current selection.
 * SelectionSnapshot::of() boils the selected rows down to counts and a few facts about the first
 * and last row, and the rules read only that snapshot. menuItemState() answers the one action that
 * differs for comics and passes the others to baseMenuItemState(), which searches the rule table.
 * An action without a rule gets the default state, enabled and visible.
 */
#include "document/MenuValidation.h"

#include <QLatin1StringView>

namespace cv::document
{

namespace
{

using Rule = MenuItemState (*)(const SelectionSnapshot&);

MenuItemState enabledWhen(bool enabled)
{
    return {enabled, false};
}

// With exactly one row the last row is the only one, so lastIsItem describes it and a lone folder
// row fails.
bool oneItem(const SelectionSnapshot& s)
{
    return s.count == 1 && s.lastIsItem;
}

// In a mixed selection the last row decides: a folder followed by an item passes, an item followed
// by a folder does not.
bool someItems(const SelectionSnapshot& s)
{
    return s.count >= 1 && s.lastIsItem;
}

// The rule is a plain function pointer, which a lambda converts to only while it captures nothing;
// whatever a rule needs must come from the snapshot.
struct ActionRule {
    const char* action;
    Rule rule;
};

// First match wins, as the menu's rules are read top to bottom.
constexpr ActionRule kRules[] = {
    {MenuActions::kEditItem, [](const SelectionSnapshot& s) { return enabledWhen(oneItem(s)); }},
    {MenuActions::kEditItems,
     [](const SelectionSnapshot& s) { return enabledWhen(s.count > 1 && s.lastIsItem); }},
    {MenuActions::kUpdateItemAutomatically,
     [](const SelectionSnapshot& s) { return enabledWhen(someItems(s)); }},
    // The two report commands are alternatives: only the one that fits the item shows.
    {MenuActions::kReportErrorToOstrel,
     [](const SelectionSnapshot& s) {
         // One linked item gives {true, false}, so the command shows. A single folder row gives
         // {true, true}: enabled but hidden, as in the rule below, so neither report command shows
         // for it.
         return MenuItemState{s.count == 1, !(s.lastIsItem && s.lastIsLinked)};
     }},
    {MenuActions::kReportMissingMovie,
     [](const SelectionSnapshot& s) {
         return MenuItemState{s.count == 1, !(s.lastIsItem && !s.lastIsLinked)};
     }},
    {MenuActions::kSubmitToOstrel,
     [](const SelectionSnapshot& s) { return enabledWhen(oneItem(s)); }},
    {MenuActions::kDuplicateItem,
     [](const SelectionSnapshot& s) { return enabledWhen(oneItem(s)); }},
    {MenuActions::kRemoveItem,
     [](const SelectionSnapshot& s) { return enabledWhen(someItems(s)); }},
    {MenuActions::kLinkItems,
     [](const SelectionSnapshot& s) { return enabledWhen(isLinkItemEnabled(s)); }},
    {MenuActions::kUnlinkItems,
     [](const SelectionSnapshot& s) { return enabledWhen(isUnlinkItemEnabled(s)); }},
    {MenuActions::kSearchImages,
     [](const SelectionSnapshot& s) { return enabledWhen(oneItem(s)); }},
    {MenuActions::kLoanItem,
     [](const SelectionSnapshot& s) { return enabledWhen(oneItem(s) && !s.firstHasLoan); }},
    {MenuActions::kReturnItem,
     [](const SelectionSnapshot& s) { return enabledWhen(oneItem(s) && s.firstHasLoan); }},
    {MenuActions::kSelectAll,
     [](const SelectionSnapshot& s) { return enabledWhen(!s.coverFlowActive); }},
    {MenuActions::kUploadCoverSelectedItem,
     [](const SelectionSnapshot& s) { return enabledWhen(s.count == 1); }},
};

} // namespace

bool isUnlinkedTavId(const std::optional<QString>& tavId)
{
    // The explicit QStringView selects the other overload; a bare QString converts to both
    // parameter types and the call would be ambiguous.
    return !tavId || isUnlinkedTavId(QStringView(*tavId));
}

bool isUnlinkedTavId(QStringView tavId)
{
    return tavId.isEmpty() || tavId == QLatin1StringView("0");
}

SelectedRow SelectedRow::item(std::optional<QString> tavId, bool sectionsLinked,
                              bool hasCurrentLoan)
{
    // An id of "-999" is present but does not count as linked. The id is examined here because the
    // next line moves it away.
    const bool linked = !isUnlinkedTavId(tavId) && *tavId != QLatin1StringView("-999");
    return {true, std::move(tavId), linked && sectionsLinked, hasCurrentLoan, std::nullopt};
}

SelectionSnapshot SelectionSnapshot::of(const QList<SelectedRow>& rows, bool coverFlowActive)
{
    // The rows are counted right here and countRows stays empty, so the some...() questions read
    // the counts directly.
    SelectionSnapshot snapshot;
    snapshot.count = int(rows.size());
    snapshot.coverFlowActive = coverFlowActive;
    if (rows.isEmpty())
        return snapshot;
    // With a single row, first and last are the same row. The loan rules read the first one, the
    // others the last.
    snapshot.lastIsItem = rows.last().isItem;
    snapshot.lastIsLinked = rows.last().isItem && rows.last().isLinked;
    snapshot.firstHasLoan = rows.first().isItem && rows.first().hasCurrentLoan;
    // A folder row has no online id at all, so it neither offers linking nor unlinking.
    for (const SelectedRow& row : rows) {
        if (!row.isItem)
            continue;
        // Each item lands in exactly one of the two counts. "-999" is neither empty nor "0", so it
        // counts as unlinkable although its isLinked is false.
        if (isUnlinkedTavId(row.tavId))
            ++snapshot.linkableItems;
        else
            ++snapshot.unlinkableItems;
        // An item without a status is none of the four, so it may move either way.
        const int status = row.collectionStatus.value_or(0);
        // The two tests are independent: status 4 raises only the collection count, status 3 only
        // the wish count, and a missing status, read as 0, raises both.
        if (status != 1 && status != 4)
            ++snapshot.wishMovableItems;
        if (status != 2 && status != 3)
            ++snapshot.collectionMovableItems;
    }
    return snapshot;
}

bool isLinkItemEnabled(const SelectionSnapshot& selection)
{
    // The cheap test stands first: someLinkable() may have to walk all rows through countRows,
    // which is spared when the last row is a folder.
    return selection.lastIsItem && selection.someLinkable();
}

bool isUnlinkItemEnabled(const SelectionSnapshot& selection)
{
    return selection.lastIsItem && selection.someUnlinkable();
}

MenuItemState baseMenuItemState(const QString& action, const SelectionSnapshot& selection)
{
    for (const ActionRule& rule : kRules) {
        if (action == QLatin1StringView(rule.action))
            return rule.rule(selection);
    }
    return {};
}

MenuItemState menuItemState(const QString& action, const SelectionSnapshot& selection)
{
    // This must come before the shared table, whose rule for the same action wants exactly one
    // item. Three selected comics are enabled here but would be disabled there.
    if (action == QLatin1StringView(MenuActions::kSubmitToOstrel))
        return enabledWhen(someItems(selection));
    return baseMenuItemState(action, selection);
}

} // namespace cv::document
