#pragma once

#include <QRect>

#include <vector>

namespace cv::userfields
{

// Where the controls of the user-defined tab stand: one group of controls per field, in two
// columns, rows as tall as their tallest group. A pure function of the field types, the width of
// the view and its present height, so the edit window's tab and its tests place the same way.
// Coordinates grow downwards from the view's top-left corner.
struct UDFGroupGeometry {
    int fieldType = 0;
    QRect label;      // null for a checkbox, which has none
    QRect control;    // the main control (the year box of a date, the table of a checkbox list)
    QRect scrollView; // checkbox list: the scroll view around the table
    QRect listButton; // pick list and checkbox list
    QRect stepper;    // whole number
    QRect monthBox;   // date
    QRect dayBox;     // date
    QRect addField;   // checkbox list
    QRect addButton;  // checkbox list
    int top = 0;
    int left = 0;
    int bottom = 0;
};

struct UDFLayoutResult {
    std::vector<UDFGroupGeometry> groups;
    // The height the view must have: never less than it had.
    int viewHeight = 0;
    // The width the view must have: the width asked for, or more when the columns need it.
    int viewWidth = 0;
};

namespace UDFLayout
{
inline constexpr int kColumns = 2;

// The width of one column for a view `width` wide.
int columnWidth(int width, int columns = kColumns);

// The narrowest column in which the groups of these types keep every control usable: a text
// box, check box or list at least kMinimumControlWidth wide, dates and numbers whole.
int minimumColumnWidth(const std::vector<int>& fieldTypes);
// The narrowest view in which the columns have that width.
int minimumWidth(const std::vector<int>& fieldTypes, int columns = kColumns);
inline constexpr int kMinimumControlWidth = 120;

// Places one group with its top-left corner at (left, top); `colW` sets the variable widths.
UDFGroupGeometry placeGroup(int fieldType, int top, int left, int colW);

// Places the groups of fields of these types, in order, for a view `width` wide whose height is
// now `currentHeight`. Types outside 0..6 get an empty group that still takes its place. A view
// too narrow for the columns' minimum is widened (see viewWidth) rather than the controls squeezed.
UDFLayoutResult layout(const std::vector<int>& fieldTypes, int width, int currentHeight,
                       int columns = kColumns);
} // namespace UDFLayout

} // namespace cv::userfields
