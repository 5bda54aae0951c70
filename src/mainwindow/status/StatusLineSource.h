#pragma once

#include <QString>

namespace cv::mainwindow
{

// What the status line reads from the document window and its item views, and the one thing it
// asks of them. The window implements it over its folder tree, item list and thumbnails; tests
// answer with plain numbers.
class StatusLineSource
{
public:
    virtual ~StatusLineSource() = default;

    // The items of the top folder: every item that passes the status filter, the quick search
    // and the alphabet filter.
    virtual int totalItemCount() const = 0;
    // The selected items of the active item view (thumbnails or list).
    virtual int selectedItemCount() const = 0;
    // The items the list shows at its top level; in the two-panel layouts with a grouping, the
    // items of the folder being browsed.
    virtual int shownItemCount() const = 0;
    // The plural the status line counts in ("Comics").
    virtual QString collectiblesNoun() const = 0;

    // Rebuilds the folder tree from the stored filters (the window's reloadOutlineView).
    virtual void reloadOutlineView() = 0;
};

} // namespace cv::mainwindow
