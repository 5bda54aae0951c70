#pragma once

#include "document/MenuValidation.h"

#include <QList>
#include <QString>

#include <optional>

namespace cv::mainwindow
{

// What the document window's context menus and its statistics pull-down read of the window,
// taken fresh for every validation.
struct ContextMenuSelection {
    // The active item view's selection: the cover views' in the two-panel layouts while one of
    // them shows, else the item list's.
    document::SelectionSnapshot shown;
    // The item list's own selection; linking and unlinking always act on it.
    document::SelectionSnapshot list;
    // The folder panel's selected row stands for a comic.
    bool folderRowShowsItem = false;
    // The field the statistics chart counts by.
    QString statisticsKey;
};

// How one context-menu item shows. `hidden` is set only for the items whose rule shows or hides
// them (others keep what the menu's owner decided), `checked` only for items that tick.
struct ContextMenuItemState {
    bool enabled = true;
    std::optional<bool> hidden;
    std::optional<bool> checked;
    friend bool operator==(const ContextMenuItemState&, const ContextMenuItemState&) = default;
};

// The rule for the item sending `action` (names of MenuActionNames), titled `title`. Commands
// without a rule are enabled.
ContextMenuItemState contextMenuItemState(const QString& action, const QString& title,
                                          const ContextMenuSelection& selection);

// Which rows the active item view has selected. In a two-panel layout while a cover view shows
// (`itemViewSegment` > 0), the cover views' items at the thumbnail view's selected indexes, or,
// when none is selected there, at the shelf's; indexes outside the items are skipped. Otherwise
// the item list's selection.
QList<document::SelectedRow> activeSelectionRows(bool is2Layout, int itemViewSegment,
                                                 const QList<document::SelectedRow>& coverItems,
                                                 QList<int> thumbnailSelection,
                                                 QList<int> shelfSelection,
                                                 const QList<document::SelectedRow>& listRows);

} // namespace cv::mainwindow
