#pragma once

// Figures of what a collector waits for when the window opens a large collection and when a
// term is typed into its search field, each measured as the user waits: from the input (or the
// step's start) until the window has painted and its event loop has been idle for 50 ms.

#include <functional>

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::bench
{

// With every comic selected (`selectAll` chooses Edit > Select All), a surname typed key by key
// into the window's search field and then cleared with the keys a user presses, each until the
// list shows the result painted. Prints quick_search_typed_100k and quick_search_cleared_100k
// (milliseconds, the median of three runs): the time from the search's start, which the field
// holds back until typing has paused for a second, to the painted list.
void quickSearchFigures(mainwindow::CBLayoutWindowController& window,
                        const std::function<void()>& selectAll);

// The first open of a collection that was never opened (`open` opens it as the File menu's Open
// does and shows its window; `ready` holds once the window lists its comics and its start-up
// step has run): milliseconds from the open until the window has painted and its event loop has
// been idle for 50 ms, and until the first paint after the open (the loading panel), or -1 when
// the window never showed.
struct FirstOpen {
    double shownMs = -1;
    double progressMs = -1;
};
FirstOpen timeFirstOpen(const std::function<bool()>& open, const std::function<bool()>& ready);

} // namespace cv::bench
