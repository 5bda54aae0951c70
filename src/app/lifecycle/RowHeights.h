#pragma once

namespace cv::app
{

// The row heights of the item list and the folder list, derived from the list font's line height.
struct RowHeights {
    double tableRowHeight = 0;
    double sourceListRowHeight = 0;

    // A list row is the line plus 2; a folder row at least 20.
    static RowHeights forLineHeight(double lineHeight)
    {
        const double table = lineHeight + 2.0;
        return {table, table > 20.0 ? table : 20.0};
    }
};

} // namespace cv::app
