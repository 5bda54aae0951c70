/*
 * Checks how LayoutSizes keeps one inner and one outer divider fraction per layout number. The
 * tests write with save() and read back through fractions(), whose two members may be empty, or
 * through toVariantMap(), which has the shape a LayoutSizes can be built from. In a layout's entry
 * "d" holds the inner fraction and "f" the outer one.
 */
#include "mainwindow/frame/LayoutSizes.h"

#include <gtest/gtest.h>

namespace cv::mainwindow
{
namespace
{

QVariantMap entry(const LayoutSizes& sizes, int layout)
{
    return sizes.toVariantMap().value(QString::number(layout)).toMap();
}

TEST(LayoutSizesTest, SavedFractionsReadBackPerLayoutWithTheirToggles)
{
    LayoutSizes sizes;
    sizes.save(2, 0.3, 0.7);
    sizes.save(4, 0.4, 0.6);
    EXPECT_NEAR(*sizes.fractions(2).inner, 0.3, 1e-6);
    EXPECT_NEAR(*sizes.fractions(2).outer, 0.7, 1e-6);
    EXPECT_NEAR(*sizes.fractions(4).inner, 0.4, 1e-6);
    // Layout 3 was never saved, so its fraction is empty and must not be dereferenced.
    EXPECT_FALSE(sizes.fractions(3).inner);
    const QVariantMap toggles = sizes.toVariantMap().value(QStringLiteral("2_toggles")).toMap();
    EXPECT_EQ(toggles, (QVariantMap{{QStringLiteral("d"), false}, {QStringLiteral("f"), false}}));
}

TEST(LayoutSizesTest, AZeroFractionNeverReplacesAStoredOne)
{
    LayoutSizes sizes;
    sizes.save(1, 0.25, 0.65);
    // Each divider is judged separately: the inner 0.0 leaves 0.25 standing, while the outer one
    // moves from 0.65 to 0.5.
    sizes.save(1, 0.0, 0.5); // folder pane closed
    EXPECT_NEAR(*sizes.fractions(1).inner, 0.25, 1e-6);
    EXPECT_NEAR(*sizes.fractions(1).outer, 0.5, 1e-6);
    sizes.save(1, 0.0, 0.0); // window not laid out
    EXPECT_NEAR(*sizes.fractions(1).inner, 0.25, 1e-6);
    EXPECT_NEAR(*sizes.fractions(1).outer, 0.5, 1e-6);
}

TEST(LayoutSizesTest, AFractionNeverMeasuredIsLeftOutAndTheOtherKept)
{
    LayoutSizes sizes;
    // The two-panel layouts always have the folder pane closed; their outer divider still counts.
    sizes.save(5, 0.0, 0.6);
    EXPECT_EQ(entry(sizes, 5).keys(), QStringList{QStringLiteral("f")});
    EXPECT_NEAR(*sizes.fractions(5).outer, 0.6, 1e-6);
    sizes.save(3, 0.3, 0.0);
    EXPECT_EQ(entry(sizes, 3).keys(), QStringList{QStringLiteral("d")});
    sizes.save(4, 0.0, 0.0);
    EXPECT_TRUE(entry(sizes, 4).isEmpty());
}

TEST(LayoutSizesTest, StoredValuesNoWindowCanShowReadAsAbsent)
{
    // 1.5 and -2 are no fractions and "garbage" is no map, so they read as empty, while the text
    // "0.4" converts to a number and counts.
    const LayoutSizes sizes(QVariantMap{
        {QStringLiteral("0"), QVariantMap{{QStringLiteral("d"), 1.5}, {QStringLiteral("f"), -2}}},
        {QStringLiteral("1"), QStringLiteral("garbage")},
        {QStringLiteral("2"), QVariantMap{{QStringLiteral("d"), QStringLiteral("0.4")}}},
    });
    EXPECT_FALSE(sizes.fractions(0).inner);
    EXPECT_FALSE(sizes.fractions(0).outer);
    EXPECT_FALSE(sizes.fractions(1).inner);
    EXPECT_NEAR(*sizes.fractions(2).inner, 0.4, 1e-6);
}

} // namespace
} // namespace cv::mainwindow
