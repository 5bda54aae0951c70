/*
 * Computes rectangles for the groups of controls, without touching any widget. layout() settles
 * one column width for the whole view, walks the types in row order and lets placeGroup() fill in
 * each group, then uses the group's bottom to find where the next row starts. The minimum
 * functions work out the narrowest usable column from the same offsets as the placing code, so a
 * changed control size must be changed in both.
 */
#include "userfields/UDFLayout.h"

#include "registry/UserDefinedFieldDefinition.h"

#include <algorithm>
#include <cmath>

namespace cv::userfields
{
namespace
{

constexpr int kLabelWidth = 100;
constexpr int kLabelHeight = 16;
// The main controls start this far right of the group's left edge and end this far below its top.
constexpr int kControlLeft = 102;
// Controls of different heights share this bottom edge: one 21 high starts 4 below the group's
// top, one 25 high starts at the top itself.
constexpr int kControlBottom = 25;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 21;
constexpr int kListHeight = 130;

// The main control's size; the widths of text, pick-list and checkbox controls follow the column.
QSize mainControlSize(int fieldType, int colW)
{
    // The 150 and 176 taken off here come back in minimumGroupExtent(), where they are added to
    // the minimum control width. A column of 290 gives a text box of 140 and a pick list of 114.
    switch (fieldType) {
    case UserDefinedFieldType::Text:
        return {colW - 150, 21};
    case UserDefinedFieldType::PickList:
        return {colW - 176, 25};
    case UserDefinedFieldType::WholeNumber:
    case UserDefinedFieldType::DecimalNumber:
        return {50, 22};
    case UserDefinedFieldType::Checkbox:
        return {colW - 150, 22};
    case UserDefinedFieldType::Date:
        return {62, 24};
    default:
        return {};
    }
}

// Cocoa's maximum x: the first point right of the rectangle.
int maxX(const QRect& r)
{
    // QRect::right() is one less than this for historical reasons, so using it would shift
    // neighbouring controls by a pixel.
    return r.x() + r.width();
}

// The space kept between a group's rightmost control and the next column.
constexpr int kColumnGap = 10;

// How far right of its group's left edge the rightmost control of a group ends when its
// variable-width control has its usable minimum.
int minimumGroupExtent(int fieldType)
{
    switch (fieldType) {
    case UserDefinedFieldType::Text:
    case UserDefinedFieldType::Checkbox:
        return 150 + UDFLayout::kMinimumControlWidth;
    case UserDefinedFieldType::PickList:
        return 176 + UDFLayout::kMinimumControlWidth;
    case UserDefinedFieldType::WholeNumber:
        return kControlLeft + 50 + 3 + 19;
    case UserDefinedFieldType::DecimalNumber:
        return kControlLeft + 50;
    case UserDefinedFieldType::Date:
        return kControlLeft + 62 + 6 + 45 + 6 + 45;
    case UserDefinedFieldType::CheckboxList:
        // The add field beside its two buttons gets at least half the list's width.
        return std::max(150 + UDFLayout::kMinimumControlWidth,
                        210 + UDFLayout::kMinimumControlWidth / 2);
    default:
        return 0;
    }
}

} // namespace

int UDFLayout::columnWidth(int width, int columns)
{
    // Takes 20 off the view and 10 off each column: 620 wide with 2 columns gives 600 / 2 - 10 =
    // 290. A very narrow view gives a negative width, which layout() replaces by the minimum. The
    // column count must not be 0.
    return int(std::floor(double(width - 20) / columns - 10));
}

int UDFLayout::minimumColumnWidth(const std::vector<int>& fieldTypes)
{
    int widest = 0;
    for (const int type : fieldTypes)
        widest = std::max(widest, minimumGroupExtent(type));
    // Zero means that no type asks for room, as with an empty list; the gap is then left out too.
    // A text field alone needs 150 + 120 + 10 = 280.
    return widest == 0 ? 0 : widest + kColumnGap;
}

int UDFLayout::minimumWidth(const std::vector<int>& fieldTypes, int columns)
{
    const int colW = minimumColumnWidth(fieldTypes);
    // Without a minimum column, no width is demanded and the view keeps the one it has.
    if (colW == 0)
        return 0;
    // The inverse of columnWidth.
    return (colW + 10) * std::max(columns, 1) + 20;
}

UDFGroupGeometry UDFLayout::placeGroup(int fieldType, int top, int left, int colW)
{
    UDFGroupGeometry g;
    g.fieldType = fieldType;
    g.top = top;
    g.left = left;
    g.bottom = top;
    // An unknown type keeps null rectangles and a bottom equal to its top, so it takes a cell but
    // no height of its own.
    if (fieldType < UserDefinedFieldType::Text || fieldType > UserDefinedFieldType::CheckboxList)
        return g;
    if (fieldType != UserDefinedFieldType::Checkbox)
        g.label = QRect(left, top + 4, kLabelWidth, kLabelHeight);

    if (fieldType == UserDefinedFieldType::CheckboxList) {
        // The list's height is fixed, and the add field with its two buttons stands 3 below it.
        // The group therefore ends 130 + 3 + 22 = 155 below its top, against 25 for the other
        // types.
        g.scrollView = QRect(left + kControlLeft, top, colW - 150, kListHeight);
        g.control = QRect(g.scrollView.topLeft(), QSize(colW - 150, kListHeight));
        g.addField = QRect(left + kControlLeft, top + kListHeight + 3, colW - 210, 22);
        g.addButton = QRect(maxX(g.addField) + 3, g.addField.y(), kButtonWidth, kButtonHeight);
        g.listButton =
            QRect(maxX(g.addField) + 3 + kButtonWidth, g.addField.y(), kButtonWidth, kButtonHeight);
        g.bottom = g.addField.y() + g.addField.height();
        return g;
    }

    const QSize size = mainControlSize(fieldType, colW);
    g.control = QRect(left + kControlLeft, top + kControlBottom - size.height(), size.width(),
                      size.height());
    g.bottom = top + kControlBottom;
    switch (fieldType) {
    case UserDefinedFieldType::PickList:
        // The button is 21 high beside a control of 25, so 2 down centres it.
        g.listButton = QRect(maxX(g.control) + 3, g.control.y() + 2, kButtonWidth, kButtonHeight);
        break;
    case UserDefinedFieldType::WholeNumber:
        g.stepper = QRect(maxX(g.control) + 3, g.control.y(), 19, 22);
        break;
    case UserDefinedFieldType::Date:
        g.monthBox = QRect(maxX(g.control) + 6, g.control.y(), 45, 24);
        g.dayBox = QRect(maxX(g.control) + 6 + 45 + 6, g.control.y(), 45, 24);
        break;
    default:
        break;
    }
    return g;
}

UDFLayoutResult UDFLayout::layout(const std::vector<int>& fieldTypes, int width, int currentHeight,
                                  int columns)
{
    UDFLayoutResult result;
    result.viewHeight = currentHeight;
    // Both the division in columnWidth() and the remainder below need at least one column.
    if (columns < 1)
        columns = 1;
    // The minimum wins in a narrow view, and viewWidth grows to match. For two text fields in 400,
    // the computed 180 gives way to 280 and the view becomes 580 wide.
    const int colW = std::max(columnWidth(width, columns), minimumColumnWidth(fieldTypes));
    result.viewWidth = std::max(width, minimumWidth(fieldTypes, columns));
    int top = 5;
    int maxBottom = 0;
    for (size_t n = 0; n < fieldTypes.size(); ++n) {
        const int column = int(n % size_t(columns));
        const int left = 20 + column * colW;
        UDFGroupGeometry group = placeGroup(fieldTypes[n], top, left, colW);
        // Never reset between rows: tops only move down, so the running maximum is also the lowest
        // end of the current row, with 10 of space below it.
        maxBottom = std::max(maxBottom, group.bottom + 10);
        result.viewHeight = std::max(result.viewHeight, maxBottom);
        // The row is full, so the next starts below its tallest group: a text field beside a
        // checkbox list at top 5 puts the next row at 5 + 155 + 10 = 170. An unfinished last row
        // still counts through viewHeight above.
        if ((n + 1) % size_t(columns) == 0) {
            top = std::max(maxBottom, group.bottom + 10);
            result.viewHeight = std::max(result.viewHeight, top);
        }
        result.groups.push_back(group);
    }
    return result;
}

} // namespace cv::userfields
