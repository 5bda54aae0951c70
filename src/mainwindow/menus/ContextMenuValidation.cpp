/*
 * Decides how a context-menu item shows for the current selection, and works out which rows that
 * selection holds. Each command is looked up by its action name in a table of rules, and each rule
 * is a function of the ContextMenuSelection handed in, so nothing is remembered between calls.
 * Statistics items are answered before the table, because their tick depends on their title as
 * well.
 */
#include "mainwindow/menus/ContextMenuValidation.h"

#include "mainwindow/menus/MenuActionNames.h"

#include <algorithm>

namespace cv::mainwindow
{

namespace
{

using document::SelectionSnapshot;
namespace names = MenuActionNames;

// Leaves `hidden` and `checked` unset, which tells the caller that the rule has no say in them.
ContextMenuItemState enabledWhen(bool enabled)
{
    return {enabled, std::nullopt, std::nullopt};
}

// The kind of the last row counts only when something is selected, so an empty selection is false
// whatever `lastIsItem` holds.
bool lastIsItem(const SelectionSnapshot& s)
{
    return s.count > 0 && s.lastIsItem;
}

bool oneItem(const SelectionSnapshot& s)
{
    return s.count == 1 && s.lastIsItem;
}

using Rule = ContextMenuItemState (*)(const ContextMenuSelection&);

// The rule is a plain function pointer, so a rule's lambda can capture nothing and must read all
// it needs from its argument.
struct ActionRule {
    const char* action;
    Rule rule;
};

// First match wins.
constexpr ActionRule kRules[] = {
    {names::kEditSelectedTreeItem,
     [](const ContextMenuSelection& s) { return enabledWhen(s.folderRowShowsItem); }},
    {names::kRemoveSelectedTreeItem,
     [](const ContextMenuSelection& s) { return enabledWhen(s.folderRowShowsItem); }},
    {names::kTableMenuEditItem,
     [](const ContextMenuSelection& s) { return enabledWhen(oneItem(s.shown)); }},
    {names::kTableMenuEditMultipleItems,
     [](const ContextMenuSelection& s) {
         // Only the last row's kind is tested: of three selected rows, the first two may be of
         // either kind.
         return enabledWhen(s.shown.count > 1 && lastIsItem(s.shown));
     }},
    {names::kTableMenuUpdateItems,
     [](const ContextMenuSelection& s) { return enabledWhen(lastIsItem(s.shown)); }},
    // The two report commands are alternatives: only the one that fits the comic shows.
    {names::kReportErrorToOstrel,
     [](const ContextMenuSelection& s) {
         // Enabling and hiding are decided apart: with two rows selected and the last one a linked
         // item, the command shows but is disabled.
         return ContextMenuItemState{s.shown.count == 1,
                                     !(lastIsItem(s.shown) && s.shown.lastIsLinked), std::nullopt};
     }},
    {names::kReportMissingMovie,
     [](const ContextMenuSelection& s) {
         // The opposite link test of the rule above, so at most one of the two shows. Without a
         // selection, or with a folder as the last row, both are hidden.
         return ContextMenuItemState{s.shown.count == 1,
                                     !(lastIsItem(s.shown) && !s.shown.lastIsLinked), std::nullopt};
     }},
    {names::kTableMenuDuplicateItem,
     [](const ContextMenuSelection& s) { return enabledWhen(oneItem(s.shown)); }},
    {names::kTableMenuRemoveItems,
     [](const ContextMenuSelection& s) { return enabledWhen(lastIsItem(s.shown)); }},
    {names::kTableMenuLinkItems,
     [](const ContextMenuSelection& s) {
         return enabledWhen(document::isLinkItemEnabled(s.list));
     }},
    {names::kTableMenuUnlinkItems,
     [](const ContextMenuSelection& s) {
         return enabledWhen(document::isUnlinkItemEnabled(s.list));
     }},
    {names::kTableMenuFindCover,
     [](const ContextMenuSelection& s) { return enabledWhen(oneItem(s.shown)); }},
    {names::kTableMenuMoveToWish,
     [](const ContextMenuSelection& s) {
         return enabledWhen(lastIsItem(s.shown) && s.shown.someWishMovable());
     }},
    {names::kTableMenuMoveToCollection,
     [](const ContextMenuSelection& s) {
         return enabledWhen(lastIsItem(s.shown) && s.shown.someCollectionMovable());
     }},
    // A merge needs at least two comics to make one paperback of.
    {names::kTableMenuMergeIntoTPB,
     [](const ContextMenuSelection& s) {
         return enabledWhen(s.shown.count > 1 && lastIsItem(s.shown));
     }},
    {names::kTableMenuSelectAll,
     [](const ContextMenuSelection& s) { return enabledWhen(!s.shown.coverFlowActive); }},
    {names::kTableMenuUploadCover,
     [](const ContextMenuSelection& s) { return enabledWhen(oneItem(s.shown)); }},
};

} // namespace

ContextMenuItemState contextMenuItemState(const QString& action, const QString& title,
                                          const ContextMenuSelection& selection)
{
    // The title itself is compared with the key, so a statistics item ticks only while its title
    // is exactly the field's key.
    if (action == QLatin1StringView(names::kStatisticsFolderButtonDidClick))
        return {true, std::nullopt, title == selection.statisticsKey};
    for (const ActionRule& rule : kRules) {
        if (action == QLatin1StringView(rule.action))
            return rule.rule(selection);
    }
    return {};
}

QList<document::SelectedRow> activeSelectionRows(bool is2Layout, int itemViewSegment,
                                                 const QList<document::SelectedRow>& coverItems,
                                                 QList<int> thumbnailSelection,
                                                 QList<int> shelfSelection,
                                                 const QList<document::SelectedRow>& listRows)
{
    if (!is2Layout || itemViewSegment <= 0)
        return listRows;
    // The reference is to this function's own copy of the list, so sorting in place leaves the
    // caller's selection untouched. The two views' selections are never merged.
    QList<int>& indexes = thumbnailSelection.isEmpty() ? shelfSelection : thumbnailSelection;
    // The views answer their selection as an index set: ascending, each index once.
    std::sort(indexes.begin(), indexes.end());
    // std::unique drops only neighbouring repeats, so the sort has to come first: 4, 1, 4 becomes
    // 1, 4, 4 and then 1, 4.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    QList<document::SelectedRow> rows;
    rows.reserve(indexes.size());
    for (const int index : std::as_const(indexes)) {
        // With three cover items, the indexes 1 and 4 yield only the row at 1.
        if (index >= 0 && index < coverItems.size())
            rows.append(coverItems.at(index));
    }
    return rows;
}

} // namespace cv::mainwindow
