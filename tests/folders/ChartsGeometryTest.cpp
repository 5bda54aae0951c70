/*
 * Checks the layout of the pie and bar charts as plain numbers, without painting. Both compute
 * functions take a rectangle, values, names and a function that measures text, and return finished
 * shapes and label positions. The tests pass measure for the text, so each expected coordinate can
 * be worked out by hand and does not depend on installed fonts. A bar chart is computed twice:
 * once to learn how wide the frame must be for all bars, then again in a frame of that width,
 * which is scrolled through visibleBars.
 */
#include "folders/BarGeometry.h"
#include "folders/PieGeometry.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// Seven pixels a character, twelve high: enough to place labels without a font.
QSizeF measure(const QString& text)
{
    return QSizeF(7.0 * double(text.size()), 12.0);
}

const QRectF kPieBounds(0, 0, 400, 300);

TEST(PieGeometry, SlicesRunClockwiseFromThreeOClockAndFillTheirShare)
{
    // The square: bounds less 50 each side, squared and centred.
    const PieGeometry one = PieGeometry::compute(kPieBounds, {3}, {u"All"_s}, measure);
    // 400 by 300 less 50 on each side is 300 by 200. The shorter side gives a square of 200,
    // centred at x = (400 - 200) / 2 = 100, so the centre is (200, 150) and the radius 100.
    EXPECT_EQ(one.pieSquare, QRectF(100, 50, 200, 200));
    ASSERT_EQ(one.slices.size(), 1u);
    EXPECT_DOUBLE_EQ(one.slices[0].startAngle, 0);
    EXPECT_DOUBLE_EQ(one.slices[0].endAngle, 360);
    // A full disc has no seam to the centre: it starts at the circle's right edge.
    const QPointF start = one.slices[0].outline.elementAt(0);
    EXPECT_NEAR(start.x(), 300, 1e-9);
    EXPECT_NEAR(start.y(), 150, 1e-9);
    // The anchor lies on the circle at the middle of the slice: 180 degrees, the leftmost point
    // (100, 150).
    EXPECT_NEAR(one.slices[0].labelAnchor.x(), 100, 1e-9);
    EXPECT_NEAR(one.slices[0].labelAnchor.y(), 150, 1e-9);
    EXPECT_TRUE(one.slices[0].outline.contains(QPointF(200, 60)));
    EXPECT_TRUE(one.slices[0].outline.contains(QPointF(200, 240)));

    // Below 1 in total only the share is filled: half a disc, the lower half on screen.
    const PieGeometry half = PieGeometry::compute(kPieBounds, {0.25, 0.25}, {}, measure);
    // Each 0.25 takes 90 degrees, so the slices cover 0 to 90 and 90 to 180. With y growing
    // downwards both lie below the centre, and (200, 80) above it is in neither.
    ASSERT_EQ(half.slices.size(), 2u);
    EXPECT_DOUBLE_EQ(half.slices[1].endAngle, 180);
    EXPECT_TRUE(half.slices[0].outline.contains(QPointF(250, 200)));
    EXPECT_TRUE(half.slices[1].outline.contains(QPointF(150, 200)));
    EXPECT_FALSE(half.slices[0].outline.contains(QPointF(200, 80)));
    EXPECT_FALSE(half.slices[1].outline.contains(QPointF(200, 80)));
    EXPECT_EQ(half.labels[1].text, QString()); // fewer names than values

    // No values, or values that add up to zero, give no slices at all.
    EXPECT_TRUE(PieGeometry::compute(kPieBounds, {}, {}, measure).slices.empty());
    EXPECT_TRUE(PieGeometry::compute(kPieBounds, {0, 0}, {u"a"_s}, measure).slices.empty());
}

TEST(PieGeometry, LabelsSitOutsideTheirQuarterAndInsideTheBounds)
{
    // Four equal slices put the anchors at 45, 135, 225 and 315 degrees.
    const QStringList names = {u"SE"_s, u"SW"_s, u"NW"_s, u"A very long label for NE"_s};
    const PieGeometry pie = PieGeometry::compute(kPieBounds, {1, 1, 1, 1}, names, measure);
    ASSERT_EQ(pie.labels.size(), 4u);
    // In the order of the slices: 45 degrees is at the bottom right because y grows downwards.
    const std::vector<PieGeometry::Section> sections = {
        PieGeometry::BottomRight, PieGeometry::BottomLeft, PieGeometry::TopLeft,
        PieGeometry::TopRight};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& label = pie.labels[i];
        const QPointF anchor = pie.slices[i].labelAnchor;
        EXPECT_EQ(label.section, sections[i]);
        EXPECT_TRUE(kPieBounds.contains(QRectF(label.position, label.size)));
        if (i == 0) { // bottom-right: below and right of the anchor by 10
            EXPECT_EQ(label.position, anchor + QPointF(10, 10));
        }
        // The position is the label's top left corner. "NW" measures 14 by 12, so the corner is 24
        // left of the anchor and 22 above it.
        if (i == 2) { // top-left: above and left by the label's size and 10
            EXPECT_EQ(label.position, anchor - QPointF(2 * 7 + 10, 12 + 10));
        }
    }
    // The long label would pass the right edge and is pushed back.
    EXPECT_DOUBLE_EQ(pie.labels[3].position.x() + pie.labels[3].size.width(), 400);
}

TEST(BarGeometry, TwoHundredBarsWidenTheChartAndOnlyTheVisibleOnesAreDrawn)
{
    QList<double> values;
    for (int i = 200; i >= 1; --i)
        values.append(i);
    const QRectF enclosing(0, 0, 600, 400);
    const BarGeometry first =
        BarGeometry::compute(enclosing, enclosing, values, {}, measure, measure);
    // Bars repeat every 40 pixels, so 200 of them take 8000; 30 more and the left edge of the
    // graph complete the width.
    const double width = first.minFrameWidth(values.size());
    EXPECT_DOUBLE_EQ(width, first.graphRect.x() + 8030);

    const BarGeometry chart = BarGeometry::compute(enclosing, QRectF(0, 0, width, 400), values,
                                                   {u"First"_s}, measure, measure);
    EXPECT_EQ(chart.maxValue, 200);
    EXPECT_DOUBLE_EQ(chart.maxValueSize, 21);
    // The frame is now over 8000 wide, but the graph's width still follows the enclosing 600: it
    // is the visible part, not the whole row of bars.
    EXPECT_EQ(chart.graphRect, QRectF(76.5, 20.5, 504, 230));
    EXPECT_EQ(chart.maxRulers, 11);
    // 200 spread over at most 11 rules is 18.2, rounded up to a step of 19. The top rule is then
    // 11 * 19 = 209, just above the largest value.
    EXPECT_EQ(chart.ruleStep, 19);
    EXPECT_EQ(chart.rulesNeeded, 11);
    EXPECT_EQ(chart.gridValue(0), 209);
    EXPECT_DOUBLE_EQ(chart.gridLineY(0), 26.5);
    ASSERT_EQ(chart.bars.size(), 200u);
    EXPECT_EQ(chart.bars[0].rect.left(), 86.5);
    EXPECT_EQ(chart.bars[1].rect.left(), 126.5);
    EXPECT_EQ(chart.bars[0].rect.width(), 30);
    EXPECT_EQ(chart.bars[0].rect.bottom(), 250.5);
    EXPECT_NEAR(chart.bars[0].rect.height(), 200 * chart.pixelsPerUnit, 1.0);
    // Names hang from the middle of the bar's foot: 86.5 + 15 = 101.5. Only the first bar was
    // given a name; the second measures as empty text, 0 wide.
    EXPECT_EQ(chart.bars[0].nameOrigin, QPointF(101.5, 250.5));
    EXPECT_EQ(chart.bars[0].nameSize, QSizeF(35, 12));
    EXPECT_EQ(chart.bars[1].nameSize, QSizeF(0, 12));
    // The value text is centred over its bar.
    const QPointF valueAt = chart.valueTextPosition(0, 200, QSizeF(21, 12));
    EXPECT_NEAR(valueAt.x() + 10.5, chart.bars[0].rect.center().x(), 1.0);

    // The argument is the scroll offset and the result a range without its end. 4000 / 40 starts
    // at bar 100; 7990 / 40 starts at 199, and the end stops at the bar count.
    EXPECT_EQ(chart.visibleBars(0), std::make_pair(qsizetype(0), qsizetype(14)));
    EXPECT_EQ(chart.visibleBars(4000), std::make_pair(qsizetype(100), qsizetype(114)));
    EXPECT_EQ(chart.visibleBars(7990), std::make_pair(qsizetype(199), qsizetype(200)));
}

TEST(BarGeometry, NoGridWithoutCountsOrHeightAndNothingBelowTheMinimumHeight)
{
    const QRectF enclosing(0, 0, 600, 400);
    const BarGeometry zero =
        BarGeometry::compute(enclosing, enclosing, {0}, {QString()}, measure, measure);
    // A largest value of zero needs no rules, but the bar itself is still there with no height.
    EXPECT_EQ(zero.rulesNeeded, 0);
    ASSERT_EQ(zero.bars.size(), 1u);
    EXPECT_EQ(zero.bars[0].rect.height(), 0);

    // In the 400 high frame above the graph got 230, so 170 went to the margins; a frame of 170
    // has no height left for a grid.
    const QRectF low(0, 0, 600, 170);
    const BarGeometry flat = BarGeometry::compute(low, low, {5, 3}, {}, measure, measure);
    EXPECT_EQ(flat.rulesNeeded, 0);

    EXPECT_TRUE(BarGeometry::compute(enclosing, enclosing, {}, {}, measure, measure).bars.empty());
    // The limit itself still draws: 195 is enough, anything less is not.
    EXPECT_TRUE(chartDrawsNothing(194.9));
    EXPECT_FALSE(chartDrawsNothing(195));
}

} // namespace
