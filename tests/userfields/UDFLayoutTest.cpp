// The user-defined tab's layout as a pure function of the field types and the view's width.

#include "userfields/UDFLayout.h"

#include "registry/UserDefinedFieldDefinition.h"

#include <gtest/gtest.h>

namespace cv::userfields
{
namespace
{

using namespace UserDefinedFieldType;

// Rows fill left to right in two columns. The first row's groups end at 5 + 25 = 30, and a gap of
// 10 puts the third group's top at 40.
TEST(UDFLayoutTest, ThreeFieldsMakeARowOfTwoAndOneBelowTheLowestBottom)
{
    const UDFLayoutResult r = UDFLayout::layout({Text, Date, WholeNumber}, 820, 100);
    ASSERT_EQ(r.groups.size(), 3u);
    const int colW = UDFLayout::columnWidth(820); // floor(800 / 2 - 10) = 390
    EXPECT_EQ(colW, 390);
    EXPECT_EQ(r.groups[0].left, 20);
    EXPECT_EQ(r.groups[1].left, 20 + colW);
    EXPECT_EQ(r.groups[2].left, 20);
    EXPECT_EQ(r.groups[0].top, 5);
    EXPECT_EQ(r.groups[1].top, 5);
    EXPECT_EQ(r.groups[2].top, 5 + 25 + 10);
    // Every main control ends 25 points below its group's top.
    EXPECT_EQ(r.groups[0].control, QRect(122, 9, colW - 150, 21));
    // The controls differ in height but share a bottom edge: the text field gives 9 + 21 = 30 and
    // the date field 6 + 24 = 30.
    EXPECT_EQ(r.groups[1].control, QRect(20 + colW + 102, 6, 62, 24));
    // QRect::right() is x + width - 1, so the + 1 gives the true edge before the gap is added.
    // Here that is 512 + 62 = 574, and the month box starts at 580.
    EXPECT_EQ(r.groups[1].monthBox.x(), r.groups[1].control.right() + 1 + 6);
    EXPECT_EQ(r.groups[1].dayBox.x(), r.groups[1].control.right() + 1 + 6 + 45 + 6);
    EXPECT_EQ(r.groups[2].stepper.x(), r.groups[2].control.right() + 1 + 3);
    EXPECT_EQ(r.groups[0].label, QRect(20, 9, 100, 16));
}

// The taller group decides where the next row starts. The text field ends at 30 but the list at
// 160, so the pick list's top is 160 + 10 = 170.
TEST(UDFLayoutTest, ACheckboxListBesideATextFieldPushesTheNextRowTo165BelowTheTop)
{
    const UDFLayoutResult r = UDFLayout::layout({Text, CheckboxList, PickList}, 820, 0);
    const UDFGroupGeometry& list = r.groups[1];
    EXPECT_EQ(list.scrollView.top(), 5);
    EXPECT_EQ(list.scrollView.height(), 130);
    EXPECT_EQ(list.addField.y(), 5 + 133);
    EXPECT_EQ(list.bottom, 5 + 155);
    EXPECT_EQ(list.addButton.x(), list.addField.right() + 1 + 3);
    EXPECT_EQ(list.listButton.x(), list.addField.right() + 1 + 3 + 23);
    EXPECT_EQ(r.groups[2].top, 5 + 165);
    EXPECT_EQ(r.groups[2].listButton.topLeft(),
              QPoint(r.groups[2].control.right() + 1 + 3, r.groups[2].control.y() + 2));
    // The last row runs from 170 to 195 and a margin of 10 follows, so the view grows from the
    // given 0 to 205.
    EXPECT_EQ(r.viewHeight, 5 + 165 + 25 + 10);
}

TEST(UDFLayoutTest, VariableWidthsFollowTheColumnAndNarrowingNeverShortensTheView)
{
    struct Case {
        int type;
        int width; // of the main control, for colW 390
    };
    for (const Case c :
         {Case{Text, 240}, Case{PickList, 214}, Case{Checkbox, 240}, Case{CheckboxList, 240},
          Case{WholeNumber, 50}, Case{DecimalNumber, 50}, Case{Date, 62}}) {
        const UDFLayoutResult r = UDFLayout::layout({c.type}, 820, 0);
        EXPECT_EQ(r.groups[0].control.width(), c.width) << c.type;
        // A checkbox gets a null label rectangle; the other types listed here each have a label
        // beside the control.
        EXPECT_EQ(r.groups[0].label.isNull(), c.type == Checkbox) << c.type;
    }
    EXPECT_EQ(UDFLayout::layout({CheckboxList}, 820, 0).groups[0].addField.width(), 180);

    const std::vector<int> types{CheckboxList, CheckboxList, Text, Text, Text};
    // These groups need only 240 points: row tops at 5, 170 and 205, then 25 for the last row and
    // 10 below it. The given 300 must therefore hold.
    const UDFLayoutResult wide = UDFLayout::layout(types, 820, 300);
    const UDFLayoutResult narrow = UDFLayout::layout(types, 500, 900);
    EXPECT_GE(wide.viewHeight, 300);
    EXPECT_EQ(narrow.viewHeight, 900); // already taller than the groups need: kept
    EXPECT_LT(narrow.groups[1].left, wide.groups[1].left);
    EXPECT_LT(narrow.groups[2].control.width(), wide.groups[2].control.width());
}

TEST(UDFLayoutTest, NoFieldsKeepTheViewAndAnUnknownTypeTakesItsPlaceEmpty)
{
    EXPECT_EQ(UDFLayout::layout({}, 820, 480).viewHeight, 480);
    // 42 stands for a type the layout does not know. Its group must stay in the result, so that
    // indexes still match the fields and Text lands in the second column.
    const UDFLayoutResult r = UDFLayout::layout({42, Text}, 820, 0);
    EXPECT_TRUE(r.groups[0].control.isNull());
    EXPECT_EQ(r.groups[1].left, 20 + UDFLayout::columnWidth(820));
}

} // namespace
} // namespace cv::userfields
