/*
 * Checks which menu actions are enabled and which of the two report items are hidden for a given
 * selection. Selected rows and the cover flow flag are condensed into a snapshot, and the state
 * functions are then asked about one action at a time. The expected sets are complete: an action
 * missing from a case's set must come back disabled. Further tests compare the base rules with the
 * comic rules for submitting, and cover actions that have no rule.
 */
#include "document/MenuValidation.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace cv::document;
namespace A = cv::document::MenuActions;

namespace
{

// The main test walks this list for each case, so an action left out here goes unchecked even if a
// case's enabled set names it.
const QStringList kActions = {
    A::kEditItem,
    A::kEditItems,
    A::kUpdateItemAutomatically,
    A::kReportErrorToOstrel,
    A::kReportMissingMovie,
    A::kSubmitToOstrel,
    A::kDuplicateItem,
    A::kRemoveItem,
    A::kLinkItems,
    A::kUnlinkItems,
    A::kSearchImages,
    A::kLoanItem,
    A::kReturnItem,
    A::kSelectAll,
    A::kUploadCoverSelectedItem,
};

// A null pointer gives a row without an id (nullopt), while an empty string gives a row that has
// an id with no text. The cases need both forms.
SelectedRow comic(const char* tavId)
{
    return SelectedRow::item(tavId ? std::optional<QString>(QString::fromLatin1(tavId))
                                   : std::nullopt);
}

struct SelectionCase {
    const char* name;
    QList<SelectedRow> rows;
    bool coverFlowActive;
    // Every listed action is enabled, every other one disabled.
    QSet<QString> enabled;
    // The report items that are hidden; the other one shows.
    QSet<QString> hidden;
};

// Baseline for a single comic. The loan and link actions depend on the state of the row, so each
// case adds its own through with().
const QSet<QString> kOneItem = {A::kEditItem,       A::kUpdateItemAutomatically,
                                A::kSubmitToOstrel, A::kDuplicateItem,
                                A::kRemoveItem,     A::kSearchImages,
                                A::kSelectAll,      A::kUploadCoverSelectedItem};
const QSet<QString> kSeveralItems = {A::kEditItems, A::kUpdateItemAutomatically, A::kSubmitToOstrel,
                                     A::kRemoveItem, A::kSelectAll};

// The set is taken by value, so extending it leaves the shared constants as they are.
QSet<QString> with(QSet<QString> set, std::initializer_list<const char*> more)
{
    for (const char* action : more)
        set.insert(QString::fromLatin1(action));
    return set;
}

const QSet<QString> kBothReportsHidden = {A::kReportErrorToOstrel, A::kReportMissingMovie};

std::vector<SelectionCase> selectionCases()
{
    // The current loan is the only difference from the plain linked comic, and it swaps kLoanItem
    // for kReturnItem in the expected set.
    SelectedRow lent = comic("123");
    lent.hasCurrentLoan = true;
    // A trade paperback with an online id of its own and a section that is not linked yet.
    const SelectedRow tpbWithUnlinkedSection =
        SelectedRow::item(QStringLiteral("55"), /*sectionsLinked=*/false);
    // An id of "123" offers unlinking and hides the missing report, while "0" or no id offers
    // linking and hides the error report. "-999" mixes the two: unlinking is offered, yet the
    // error report is hidden. The same holds for the paperback with an unlinked section. Row order
    // matters too: a comic followed by a folder leaves just kSelectAll, but a folder followed by a
    // linked comic gets the actions for several items.
    return {
        {"nothing selected", {}, false, {A::kSelectAll}, kBothReportsHidden},
        {"nothing selected, cover flow active", {}, true, {}, kBothReportsHidden},
        {"one linked comic",
         {comic("123")},
         false,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kUnlinkItems, A::kLoanItem}),
         {A::kReportMissingMovie}},
        {"one comic with id 0",
         {comic("0")},
         false,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kLinkItems, A::kLoanItem}),
         {A::kReportErrorToOstrel}},
        {"one comic without id",
         {comic(nullptr)},
         false,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kLinkItems, A::kLoanItem}),
         {A::kReportErrorToOstrel}},
        {"one comic with an empty id",
         {comic("")},
         false,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kLinkItems, A::kLoanItem}),
         {A::kReportErrorToOstrel}},
        {"one comic never to be linked",
         {comic("-999")},
         false,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kUnlinkItems, A::kLoanItem}),
         {A::kReportErrorToOstrel}},
        {"one lent comic",
         {lent},
         false,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kUnlinkItems, A::kReturnItem}),
         {A::kReportMissingMovie}},
        {"a trade paperback with an unlinked section",
         {tpbWithUnlinkedSection},
         false,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kUnlinkItems, A::kLoanItem}),
         {A::kReportErrorToOstrel}},
        {"one comic, cover flow active",
         {comic("123")},
         true,
         with(kOneItem,
              {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kUnlinkItems, A::kLoanItem}) -
             QSet<QString>{A::kSelectAll},
         {A::kReportMissingMovie}},
        {"two comics, unlinked and linked",
         {comic("0"), comic("123")},
         false,
         with(kSeveralItems, {A::kLinkItems, A::kUnlinkItems}),
         {A::kReportMissingMovie}},
        {"three unlinked comics",
         {comic("0"), comic(nullptr), comic("")},
         false,
         with(kSeveralItems, {A::kLinkItems}),
         {A::kReportErrorToOstrel}},
        {"a folder row",
         {SelectedRow::folder()},
         false,
         {A::kReportErrorToOstrel, A::kReportMissingMovie, A::kSelectAll,
          A::kUploadCoverSelectedItem},
         kBothReportsHidden},
        {"a comic, then a folder row",
         {comic("0"), SelectedRow::folder()},
         false,
         {A::kSelectAll},
         kBothReportsHidden},
        {"a folder row, then a linked comic",
         {SelectedRow::folder(), comic("123")},
         false,
         with(kSeveralItems, {A::kUnlinkItems}),
         {A::kReportMissingMovie}},
    };
}

} // namespace

TEST(MenuValidation, MainMenuFollowsTheSelection)
{
    for (const SelectionCase& c : selectionCases()) {
        // One snapshot serves all actions of a case, so the answers are compared against the same
        // selection.
        const SelectionSnapshot snapshot = SelectionSnapshot::of(c.rows, c.coverFlowActive);
        for (const QString& action : kActions) {
            const MenuItemState state = menuItemState(action, snapshot);
            EXPECT_EQ(state.enabled, c.enabled.contains(action))
                << c.name << ": " << action.toStdString();
            // Only the two report items may be hidden. For other actions the expected value is
            // false whatever the case's hidden set holds. Enabled and hidden are checked
            // separately: for a folder row both report items are enabled and hidden at once.
            const bool reportItem = action == QLatin1String(A::kReportErrorToOstrel) ||
                                    action == QLatin1String(A::kReportMissingMovie);
            EXPECT_EQ(state.hidden, reportItem && c.hidden.contains(action))
                << c.name << ": " << action.toStdString();
        }
    }
}

TEST(MenuValidation, OnlyTheComicProductSubmitsSeveralItems)
{
    struct Case {
        QList<SelectedRow> rows;
        bool base;
        bool comic;
    };
    // The two functions differ only for several comics: with ids "1" and "2" the base rule
    // disables submitting and the comic rule allows it. Adding a folder row after a comic disables
    // it in both.
    const Case cases[] = {
        {{}, false, false},
        {{comic("1")}, true, true},
        {{comic("1"), comic("2")}, false, true},
        {{comic("1"), comic("2"), comic("3")}, false, true},
        {{comic("1"), SelectedRow::folder()}, false, false},
    };
    for (const Case& c : cases) {
        const SelectionSnapshot snapshot = SelectionSnapshot::of(c.rows);
        EXPECT_EQ(baseMenuItemState(QLatin1String(A::kSubmitToOstrel), snapshot).enabled, c.base)
            << c.rows.size();
        EXPECT_EQ(menuItemState(QLatin1String(A::kSubmitToOstrel), snapshot).enabled, c.comic)
            << c.rows.size();
    }
}

TEST(MenuValidation, ActionsWithoutARuleStayEnabled)
{
    // An empty selection with cover flow active disables each action in kActions, so an enabled
    // result here cannot come from the selection.
    const SelectionSnapshot nothing = SelectionSnapshot::of({}, true);
    for (const char* action : {"showDatabaseTotals", "syncWithNimbora", "newDocument", ""})
        EXPECT_EQ(menuItemState(QLatin1String(action), nothing), (MenuItemState{true, false}))
            << action;
}
