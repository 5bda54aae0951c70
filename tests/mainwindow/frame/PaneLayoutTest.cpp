/*
 * Checks that layout numbers outside 0 to 6 find no pane layout, and how the layout command picks
 * the next number.
 */
#include "mainwindow/frame/PaneLayout.h"

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

TEST(PaneLayoutTest, NumbersOutsideTheSevenLayoutsPlaceNothing)
{
    EXPECT_FALSE(paneLayout(-1));
    EXPECT_FALSE(paneLayout(7));
    for (int layout = 0; layout < kLayoutCount; ++layout)
        EXPECT_EQ(paneLayout(layout)->foldersClosed, is2Layout(layout)) << layout;
}

TEST(PaneLayoutTest, TheLayoutCommandStepsThroughAndWraps)
{
    struct Case {
        int current;
        int tag;
        int expected;
    };
    // Tag -1 steps on by one, and both 6 and a current number out of range lead to 0. Other tags
    // name the layout directly.
    const Case cases[] = {
        {0, -1, 1}, {5, -1, 6}, {6, -1, 0}, {9, -1, 0}, {-4, -1, 0}, {2, 4, 4}, {6, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nextLayout(c.current, c.tag), c.expected) << c.current << " " << c.tag;
}

} // namespace
} // namespace cv::mainwindow
