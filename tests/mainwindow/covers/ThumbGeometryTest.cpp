/*
 * Pins down the arithmetic behind cover cells, shelf tiles and shelf cards, with no widget or
 * event loop involved. Free functions turn a scale, a cell or an image size into frames, and
 * ThumbnailScale holds the current scale and reports whether a change was applied. Most expected
 * values are exact numbers, so a change in rounding or in an inset shows up here first.
 */
#include "mainwindow/covers/ThumbGeometry.h"
#include "mainwindow/covers/ShelfCard.h"

#include <gtest/gtest.h>

#include <limits>

namespace cv
{
namespace
{

using namespace ThumbGeometry;

TEST(ThumbGeometry, CellsAndShelfTilesFollowTheScale)
{
    struct Case {
        double scale;
        QSizeF cell;
        QSizeF tile;
    };
    // Cells are 100 by 100 times the scale. Tiles are 458 times the scale wide and one cell plus
    // 20 high: at 1.5 that makes 687 by 170.
    const Case cases[] = {
        {1.0, {100, 100}, {458, 120}},
        {1.5, {150, 150}, {687, 170}},
        {0.33, {33, 33}, {151.14, 53}}, // the tile height is floored: 53, not 53.0 + fraction
        {4.0, {400, 400}, {1832, 420}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(cellSize(c.scale), c.cell);
        EXPECT_EQ(shelfTileSize(c.scale), c.tile);
    }
}

TEST(ThumbGeometry, ImageFrameFitsTheCoverInsideTheCell)
{
    struct Case {
        const char* name;
        QRectF cell;
        QSizeF image;
        QRectF frame;
    };
    // The image is scaled to fit with its proportions kept, then rounded: at 109 high, a 100 by
    // 150 cover is 72.67 wide, hence 73. Small images grow too, as the 40 by 40 square does to 66
    // by 66. With no usable size the frame is empty.
    const Case cases[] = {
        {"upright cover", {0, 0, 150, 150}, {100, 150}, {38, 30, 73, 109}},
        {"same in a moved cell", {200, 150, 150, 150}, {200, 300}, {238, 180, 73, 109}},
        {"square", {0, 0, 100, 100}, {40, 40}, {17, 24, 66, 66}},
        {"wide banner", {0, 0, 150, 150}, {300, 100}, {10, 30, 114, 38}},
        {"zero-width image", {0, 0, 150, 150}, {0, 150}, {}},
        {"zero-height image", {0, 0, 150, 150}, {100, 0}, {}},
        {"cell too small for its inset", {0, 0, 20, 20}, {100, 150}, {}},
        {"cell too narrow for its inset", {0, 0, 18, 150}, {100, 150}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(imageFrame(c.cell, c.image), c.frame);
    }
}

TEST(ThumbGeometry, InsetBackgroundAndShadowFrames)
{
    const QRectF cell(0, 0, 150, 150);
    EXPECT_EQ(imageInsetFrame(cell), QRectF(6, 11, 138, 133));
    const QRectF image(38, 30, 73, 109);
    // The background spans the full cell width and reaches 20 above the image and 8 below it, from
    // 10 to 147.
    EXPECT_EQ(backgroundFrame(cell, image), QRectF(0, 10, 150, 137));
    // One unit larger than the image on each side.
    EXPECT_EQ(shadowFrame(image), QRectF(37, 29, 75, 111));
}

TEST(ThumbnailScale, SameScaleIsANoOpExceptOne)
{
    ThumbnailScale scale;
    EXPECT_TRUE(scale.set(1.0)) << "1.0 is always applied";
    EXPECT_TRUE(scale.set(1.0));
    EXPECT_TRUE(scale.set(1.5));
    EXPECT_EQ(scale.cellSize(), QSizeF(150, 150));
    EXPECT_EQ(scale.shelfTileSize(), QSizeF(687, 170));
    // False tells the caller that nothing changed; repeating 1.0 above still gave true.
    EXPECT_FALSE(scale.set(1.5));
    EXPECT_DOUBLE_EQ(scale.value(), 1.5);
}

TEST(ThumbnailScale, ShelfUpdateCapsTheScale)
{
    ThumbnailScale scale(4.5);
    EXPECT_DOUBLE_EQ(scale.value(), 4.5);
    // The constructor takes 4.5 as it is; only this call brings it down to 4.0, and a second call
    // finds nothing to do.
    EXPECT_TRUE(scale.capForShelf());
    EXPECT_DOUBLE_EQ(scale.value(), 4.0);
    EXPECT_FALSE(scale.capForShelf());
}

TEST(ThumbnailScale, DamagedScaleCountsAsOne)
{
    for (const double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        ThumbnailScale scale(2.0);
        // Starts from 2.0 so that the fall back to 1.0 is a visible change.
        EXPECT_TRUE(scale.set(bad));
        EXPECT_DOUBLE_EQ(scale.value(), 1.0);
        EXPECT_DOUBLE_EQ(ThumbnailScale(bad).value(), 1.0);
    }
}

TEST(ShelfCard, YearLabelFollowsThePublisherLogo)
{
    EXPECT_DOUBLE_EQ(ShelfCard::yearLabelX(std::nullopt), 70.0);
    // Counted from the logo's own right edge: 5 + 40 + 3 = 48.
    EXPECT_DOUBLE_EQ(ShelfCard::yearLabelX(QRectF(5, 2, 40, 16)), 48.0);
}

TEST(ShelfCard, CoverPaths)
{
    // The second path is used only when the first is empty.
    EXPECT_EQ(ShelfCard::comicCoverPath({}, QStringLiteral("preview.jpg")),
              QStringLiteral("preview.jpg"));
    EXPECT_EQ(ShelfCard::comicCoverPath(QStringLiteral("front.jpg"), QStringLiteral("p.jpg")),
              QStringLiteral("front.jpg"));

    const QString images = QStringLiteral("/db/Images");
    struct Case {
        QString stored;
        QString file;
    };
    // Relative names are joined to the image folder and absolute paths stay as they are. Empty,
    // "." and ".." give no path, so a folder is never returned as a cover.
    const Case cases[] = {
        {QStringLiteral("12.jpg"), QStringLiteral("/db/Images/12.jpg")},
        {QStringLiteral("/covers/12.jpg"), QStringLiteral("/covers/12.jpg")},
        {{}, {}},
        {QStringLiteral("."), {}},
        {QStringLiteral(".."), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(ShelfCard::resolvedCoverPath(c.stored, images), c.file);
    }
}

} // namespace
} // namespace cv
