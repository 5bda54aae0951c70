/*
 * Renders the pie and bar widgets offscreen and checks both their computed geometry and the pixels
 * they paint. Counts go through statisticsChartsFor or straight into setSegments, the widget is
 * shown, and grab gives an image to examine. The pixel checks rely on a plain palette background,
 * so each view fills itself with a known dark colour before anything is measured.
 */
#include "folders/Statistics.h"
#include "folders/widgets/BarChartView.h"
#include "folders/widgets/PieChartView.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

// The charts take doubles while the statistics count in whole numbers.
QList<double> asValues(const QList<int>& counts)
{
    QList<double> values;
    for (const int count : counts)
        values.append(count);
    return values;
}

// The counts fall from count to 1, so the entries are already in the order used by sort key 0.
std::vector<StatisticsEntry> series(int count)
{
    std::vector<StatisticsEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back({u"Series %1"_s.arg(i + 1), count - i});
    return entries;
}

// The number of pixels that differ from the top-left corner's colour.
int paintedPixels(QWidget& widget)
{
    // Lets pending resize and layout events run first, so that the grab shows the current size.
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
    // Takes the corner as background, which holds as long as no chart draws into the top-left
    // pixel.
    const QRgb background = image.pixel(0, 0);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += image.pixel(x, y) != background;
    }
    return painted;
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x22, 0x26, 0x2e));
    return palette;
}

TEST(ChartViews, PieDrawsSlicesAndLabelsAndNothingWhenTooLow)
{
    const StatisticsCharts charts = statisticsChartsFor(series(20), 0);
    PieChartView pie;
    // Without this the palette colour would not be painted by the view itself, and the comparison
    // with the corner would rest on an undefined background.
    pie.setAutoFillBackground(true);
    pie.setPalette(darkPalette());
    pie.resize(500, 400);
    pie.setSegments(asValues(charts.pie->values), charts.pie->texts);
    pie.show();
    // Twenty series give the 14 largest and one "Others" slice.
    EXPECT_EQ(pie.pieGeometry().slices.size(), 15u);
    // Label boxes are pushed inward at the edges, so none may reach outside the widget.
    for (const PieGeometry::Label& label : pie.pieGeometry().labels)
        EXPECT_TRUE(QRectF(pie.rect()).contains(QRectF(label.position, label.size)));
    EXPECT_GT(paintedPixels(pie), 20000);

    // At 194 pixels the view is too low for a pie and leaves its background bare, where the 400
    // used above is enough.
    pie.resize(500, 194);
    EXPECT_EQ(paintedPixels(pie), 0);
}

// Labels the view's edge pushes over the disc are drawn over the slices, not hidden under them:
// inside each label's frame the box is black wherever a slice lies below it.
TEST(ChartViews, PieLabelsPushedOverTheDiscStayReadable)
{
    std::vector<StatisticsEntry> entries;
    // Equal counts give four equal slices, and the long names in a view 360 wide force labels over
    // the disc.
    for (const char* name : {"Northwind Comics Group International", "Blue Harbour Press Ltd",
                             "Small", "Greyfield & Sons Illustrated Periodicals"})
        entries.push_back({QString::fromLatin1(name), 5});
    const StatisticsCharts charts = statisticsChartsFor(entries, 0);
    PieChartView pie;
    pie.setAutoFillBackground(true);
    pie.setPalette(darkPalette());
    pie.resize(360, 300);
    pie.setSegments(asValues(charts.pie->values), charts.pie->texts);
    pie.show();
    QApplication::processEvents();
    const QImage image = pie.grab().toImage();
    int overDisc = 0;
    for (const PieGeometry::Label& label : pie.pieGeometry().labels) {
        // The two probes lie one pixel outside the text rectangle but within the frame around it:
        // for a label at x = 50.4 the left one is in column 49.
        SCOPED_TRACE(label.text.toStdString());
        // Inside the box, just left of the text and just above it, no glyph is drawn.
        const QPoint left(int(std::floor(label.position.x())) - 1,
                          int(std::floor(label.position.y() + label.size.height() / 2)));
        const QPoint above(int(std::floor(label.position.x() + label.size.width() / 2)),
                           int(std::floor(label.position.y())) - 1);
        for (const QPoint& pixel : {left, above}) {
            // Tests the middle of the pixel, so a slice edge that merely touches its corner does
            // not count as covering it.
            const QPointF corner = QPointF(pixel) + QPointF(0.5, 0.5);
            bool onSlice = false;
            for (const PieGeometry::Slice& slice : pie.pieGeometry().slices)
                onSlice = onSlice || slice.outline.contains(corner);
            if (!onSlice)
                continue;
            ++overDisc;
            const QColor shown = image.pixelColor(pixel);
            // The limit separates the black box from what may lie around it: even the dark window
            // colour adds up to 34 + 38 + 46 = 118, and a slice showing through is expected to be
            // brighter still.
            EXPECT_LT(shown.red() + shown.green() + shown.blue(), 60)
                << "at " << corner.x() << "," << corner.y();
        }
    }
    // Keeps the test from passing without a single check, should a change of layout move all the
    // labels off the disc.
    EXPECT_GT(overDisc, 0) << "the case needs labels that reach over the disc";
}

TEST(ChartViews, BarChartWidensForItsBarsInsideTheScrollArea)
{
    QScrollArea area;
    // Without a frame or a vertical scroll bar the viewport is exactly as wide as the area, so the
    // widths below can be given as 600.
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(600, 420);
    // The scroll area takes ownership in setWidget and deletes the view, so it is not deleted
    // here.
    auto* bars = new BarChartView;
    bars->setAutoFillBackground(true);
    bars->setPalette(darkPalette());
    area.setWidget(bars);
    area.show();
    QApplication::processEvents();
    ASSERT_EQ(area.viewport()->width(), 600);

    QList<double> values;
    QStringList names;
    for (const StatisticsEntry& entry : series(200)) {
        values.append(entry.count);
        names.append(entry.name);
    }
    bars->setSegments(values, names);
    const double graphX = bars->barGeometry().graphRect.x();
    // With 200 bars the view asks for far more than the 600 of the viewport, and the scroll area
    // has to let it grow.
    EXPECT_EQ(bars->width(), int(std::ceil(graphX + 8030)));
    EXPECT_GT(paintedPixels(*bars), 5000);

    // The same values that empty statistics produce. The view must shrink back to the viewport and
    // not keep its earlier width, and a largest value of 0 must need no rules.
    bars->setSegments({0}, {QString()});
    EXPECT_EQ(bars->width(), 600);
    EXPECT_EQ(bars->barGeometry().rulesNeeded, 0);

    // As with the pie, a view that is too low paints nothing at all.
    area.resize(600, 180);
    QApplication::processEvents();
    EXPECT_EQ(paintedPixels(*bars), 0);
}

} // namespace
