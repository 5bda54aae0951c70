#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace cv::document
{

// The names of the main menu's commands whose enabling depends on the selection. The menu bar's
// action registry keys its actions by these names.
namespace MenuActions
{
inline constexpr char kEditItem[] = "editItem";
inline constexpr char kEditItems[] = "editItems";
inline constexpr char kUpdateItemAutomatically[] = "updateItemAutomatically";
inline constexpr char kReportErrorToOstrel[] = "reportErrorToOstrel";
inline constexpr char kReportMissingMovie[] = "reportMissingMovie";
inline constexpr char kSubmitToOstrel[] = "submitToOstrel";
inline constexpr char kDuplicateItem[] = "duplicateItem";
inline constexpr char kRemoveItem[] = "removeItem";
inline constexpr char kLinkItems[] = "linkItems";
inline constexpr char kUnlinkItems[] = "unlinkItems";
inline constexpr char kSearchImages[] = "searchImages";
inline constexpr char kLoanItem[] = "loanItem";
inline constexpr char kReturnItem[] = "returnItem";
inline constexpr char kSelectAll[] = "selectAll";
inline constexpr char kUploadCoverSelectedItem[] = "uploadCoverSelectedItem";
} // namespace MenuActions

// One selected row of the main window, as the menu rules see it. A folder row (or any node that
// is not an item) only counts towards the number of rows.
struct SelectedRow {
    bool isItem = false;
    // The item's online id; nullopt when it has none.
    std::optional<QString> tavId;
    // The item's own answer: a real online id and, for a trade paperback, every section linked.
    bool isLinked = false;
    // The item has a current loan.
    bool hasCurrentLoan = false;
    // The item's collection status (1 wanted, 2 in collection, 3 for sale, 4 on order); nullopt
    // when it has none.
    std::optional<int> collectionStatus;

    static SelectedRow folder() { return {}; }
    // An item whose link state follows from its online id and, for a trade paperback, whether
    // all its sections are linked.
    static SelectedRow item(std::optional<QString> tavId, bool sectionsLinked = true,
                            bool hasCurrentLoan = false);
};

// What the main menu's rules read of the selection, taken once per validation.
struct SelectionSnapshot {
    int count = 0;                          // selected rows, items and folder rows
    bool lastIsItem = false;                // the last selected row is an item
    bool lastIsLinked = false;              // ... and that item is linked
    bool firstHasLoan = false;              // the first selected row is an item with a current loan
    mutable int linkableItems = 0;          // items without an online id (none, "" or "0")
    mutable int unlinkableItems = 0;        // items with an id, "-999" (never link) included
    bool coverFlowActive = false;           // the cover flow is the active item view
    mutable int wishMovableItems = 0;       // items neither wanted (1) nor on order (4)
    mutable int collectionMovableItems = 0; // items neither in the collection (2) nor for sale (3)
    // Fills the four counts above from the selected rows the first time a rule asks for one of
    // them, so that a menu whose rules need only the count and the ends never reads the rows
    // between; empty when the counts are set already.
    mutable std::function<void(const SelectionSnapshot&)> countRows;

    // Whether some selected item may be linked, unlinked, moved to the wish list, moved to the
    // collection.
    bool someLinkable() const { return counted().linkableItems > 0; }
    bool someUnlinkable() const { return counted().unlinkableItems > 0; }
    bool someWishMovable() const { return counted().wishMovableItems > 0; }
    bool someCollectionMovable() const { return counted().collectionMovableItems > 0; }

    // The snapshot of `rows` in selection order. Without an open database the rows are empty.
    static SelectionSnapshot of(const QList<SelectedRow>& rows, bool coverFlowActive = false);

private:
    const SelectionSnapshot& counted() const
    {
        if (countRows)
            std::exchange(countRows, {})(*this);
        return *this;
    }
};

// Whether an online id means the item is not linked and may be offered for linking.
bool isUnlinkedTavId(const std::optional<QString>& tavId);
// The same for an id read in place (a null text is none): the walk over every selected row reads
// it so, without a copy.
bool isUnlinkedTavId(QStringView tavId);

// How a menu item shows for the current selection.
struct MenuItemState {
    bool enabled = true;
    bool hidden = false;
    friend bool operator==(const MenuItemState&, const MenuItemState&) = default;
};

bool isLinkItemEnabled(const SelectionSnapshot& selection);
bool isUnlinkItemEnabled(const SelectionSnapshot& selection);

// The rules shared by every product; actions without a rule are enabled.
MenuItemState baseMenuItemState(const QString& action, const SelectionSnapshot& selection);
// The comic product's rules: the shared ones, except that several comics may be submitted at once.
MenuItemState menuItemState(const QString& action, const SelectionSnapshot& selection);

} // namespace cv::document
