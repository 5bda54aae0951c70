#include "folders/Statistics.h"
#include "folders/widgets/BarChartView.h"
#include "folders/widgets/PieChartView.h"

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

namespace
{

QList<double> asValues(const QList<int>& counts)
{
    QList<double> values;
    for (const int count : counts)
        values.append(count);
    return values;
}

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
    QApplication::processEvents();
    const QImage image = widget.grab().toImage();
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
    pie.setAutoFillBackground(true);
    pie.setPalette(darkPalette());
    pie.resize(500, 400);
    pie.setSegments(asValues(charts.pie->values), charts.pie->texts);
    pie.show();
    EXPECT_EQ(pie.pieGeometry().slices.size(), 15u);
    for (const PieGeometry::Label& label : pie.pieGeometry().labels)
        EXPECT_TRUE(QRectF(pie.rect()).contains(QRectF(label.position, label.size)));
    EXPECT_GT(paintedPixels(pie), 20000);

    pie.resize(500, 194);
    EXPECT_EQ(paintedPixels(pie), 0);
}

TEST(ChartViews, BarChartWidensForItsBarsInsideTheScrollArea)
{
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.resize(600, 420);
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
    EXPECT_EQ(bars->width(), int(std::ceil(graphX + 8030)));
    EXPECT_GT(paintedPixels(*bars), 5000);

    bars->setSegments({0}, {QString()});
    EXPECT_EQ(bars->width(), 600);
    EXPECT_EQ(bars->barGeometry().rulesNeeded, 0);

    area.resize(600, 180);
    QApplication::processEvents();
    EXPECT_EQ(paintedPixels(*bars), 0);
}

} // namespace
