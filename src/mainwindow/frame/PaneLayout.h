#pragma once

#include <optional>

namespace cv::mainwindow
{

// The three panes of the document window and the inner split that holds two of them.
enum class Pane { Folders, Items, Details, InnerSplit };

// How a split shows its two parts: side by side (first on the left) or stacked (first on top).
enum class Arrangement { SideBySide, Stacked };

// One of the seven arrangements of the document window. The outer split fills the window; the
// inner split is always one of its two parts.
struct PaneLayout {
    Arrangement inner;
    Arrangement outer;
    Pane innerFirst;
    Pane innerSecond;
    Pane outerFirst;
    Pane outerSecond;
    // The two-panel layouts keep the folder pane closed and browse folders in the item views.
    bool foldersClosed;
    // Where the dividers start before the user has moved any: the first part's share of the
    // inner and of the outer split.
    double startInner;
    double startOuter;
};

inline constexpr int kLayoutCount = 7;

// The arrangement of layout 0 to 6; nullopt for any other number, which changes no pane.
std::optional<PaneLayout> paneLayout(int layout);

// True for the two-panel layouts 5 and 6.
bool is2Layout(int layout);

// The layout a layout command leads to: the chosen one for a tag of 0 or more, otherwise the one
// after `current`, wrapping to 0 after 6 (and after any stored number above 5).
int nextLayout(int current, int tag);

} // namespace cv::mainwindow
