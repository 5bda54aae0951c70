/*
 * Turns a layout number into its pane arrangement by indexing a constant table, and works out
 * which number a layout command leads to. Nothing here keeps state; the caller holds the current
 * layout.
 */
#include "mainwindow/frame/PaneLayout.h"

#include <array>

namespace cv::mainwindow
{

namespace
{

constexpr Arrangement kSide = Arrangement::SideBySide;
constexpr Arrangement kStack = Arrangement::Stacked;

// Layout 0 keeps the folders beside everything else; the others pair folders with the item views.
constexpr std::array<PaneLayout, kLayoutCount> kLayouts{{
    {kStack, kSide, Pane::Items, Pane::Details, Pane::Folders, Pane::InnerSplit, false, 0.6, 0.25},
    {kStack, kSide, Pane::Folders, Pane::Items, Pane::InnerSplit, Pane::Details, false, 0.35, 0.6},
    {kSide, kSide, Pane::Folders, Pane::Items, Pane::InnerSplit, Pane::Details, false, 0.3, 0.65},
    {kStack, kStack, Pane::Folders, Pane::Items, Pane::InnerSplit, Pane::Details, false, 0.3, 0.65},
    {kSide, kStack, Pane::Folders, Pane::Items, Pane::InnerSplit, Pane::Details, false, 0.25, 0.6},
    {kSide, kSide, Pane::Folders, Pane::Items, Pane::InnerSplit, Pane::Details, true, 0.0, 0.6},
    {kSide, kStack, Pane::Folders, Pane::Items, Pane::InnerSplit, Pane::Details, true, 0.0, 0.6},
}};

} // namespace

std::optional<PaneLayout> paneLayout(int layout)
{
    if (layout < 0 || layout >= kLayoutCount)
        return std::nullopt;
    return kLayouts[std::size_t(layout)];
}

bool is2Layout(int layout)
{
    // These are the table rows with foldersClosed set, so the numbers and the table must change
    // together.
    return layout == 5 || layout == 6;
}

int nextLayout(int current, int tag)
{
    if (tag >= 0)
        return tag;
    // From 2 this gives 3; from 6, or from a negative number, it gives 0. A chosen tag is returned
    // above without a range check, and paneLayout refuses one outside the table.
    return current >= 0 && current < kLayoutCount - 1 ? current + 1 : 0;
}

} // namespace cv::mainwindow
