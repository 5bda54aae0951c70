// The unused-images window over a folder of thousands of real images: it reads only the
// thumbnails it shows, and a tick or Select All changes the flags without rebuilding the rows.

#include "../ExchangeFixture.h"

#include "exchange/widgets/CBOrphanImagesController.h"
#include "support/ui/ScriptedAlerts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace cv::exchange
{
namespace
{

using namespace Qt::StringLiterals;
using test::ExchangeFixture;

// The count labels expected below spell this number out as 2000, so the two must change together.
constexpr int kImages = 2000;

// `count` copies of one cover-sized JPEG in `folder`.
void writeImages(const QString& folder, int count)
{
    // The picture is encoded once and the same bytes are written for each file, which keeps the
    // set-up of thousands of images cheap.
    QImage cover(600, 900, QImage::Format_RGB32);
    cover.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed ASSERT leaves only this helper, not the test that called it; the test's own check
    // of the image count then stops it.
    ASSERT_TRUE(cover.save(&buffer, "JPG"));
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(test::writeBytes(folder + u"/unused_"_s + QString::number(i) + u".jpg"_s, bytes));
}

// The rows a model's changes named since `spy` started.
std::set<int> changedRows(const QSignalSpy& spy)
{
    // dataChanged carries the top left and bottom right index first. A set counts a row once even
    // when several signals name it.
    std::set<int> rows;
    for (const QList<QVariant>& change : spy)
        for (int row = change[0].toModelIndex().row(); row <= change[1].toModelIndex().row(); ++row)
            rows.insert(row);
    return rows;
}

TEST(OrphanImagesWindowTest, ThumbnailsAreReadAsTheyShowAndATickChangesOneRow)
{
    ExchangeFixture f;
    OrphanImages orphans(f.context(), f.registry);
    writeImages(orphans.directoryPath(), kImages);
    test::ScriptedAlerts alerts;

    QElapsedTimer clock;
    clock.start();
    CBOrphanImagesController window(orphans, alerts, u"/path/to/Comics.vdxp"_s);
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    const qint64 opened = clock.elapsed();
    ::testing::Test::RecordProperty("openMilliseconds", int(opened));
    ASSERT_EQ(window.imagesToRemove().size(), std::size_t(kImages));
    // All 2000 files are listed by now, yet no picture has been decoded, because the tab in front
    // shows no thumbnails.
    EXPECT_EQ(window.model().thumbnailsRead(), 0);

    window.findChild<QTabWidget*>(u"tabView"_s)->setCurrentIndex(1);
    QApplication::processEvents();
    // Processing events lets the second tab paint, and painting is what reads thumbnails. In an
    // 800 by 600 window that has to stay far below the 2000 images.
    const int shown = window.model().thumbnailsRead();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 200);

    window.findChild<QTabWidget*>(u"tabView"_s)->setCurrentIndex(0);
    auto* table = window.findChild<QAbstractItemView*>(u"imagesTableView"_s);
    ASSERT_NE(table, nullptr);
    QApplication::processEvents();
    // The spies start after the tab switch, so they record only what the tick and Select All
    // cause.
    QSignalSpy changes(table->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    const QRect box = table->visualRect(table->model()->index(2, 0));
    // The click lands 10 pixels inside the left edge of the cell, on its tick box; the middle of
    // the cell could miss it.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      QPoint(box.left() + 10, box.center().y()));
    EXPECT_EQ(window.countLabel(), u"1 of 2000 images"_s);
    EXPECT_TRUE(window.imagesToRemove()[2].isChecked);
    EXPECT_EQ(changedRows(changes), std::set<int>{2});

    changes.clear();
    window.findChild<QCheckBox*>(u"selectAllButton"_s)->click();
    EXPECT_EQ(window.countLabel(), u"2000 of 2000 images"_s);
    EXPECT_TRUE(window.deleteEnabled());
    // This spy was not cleared, so zero resets covers the single tick as well as Select All.
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(window.model().thumbnailsRead(), shown);
}

} // namespace
} // namespace cv::exchange
