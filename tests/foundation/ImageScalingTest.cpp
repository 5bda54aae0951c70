/*
 * Checks how an image is fitted into a target size: the shape is kept, a smaller image is not
 * enlarged, and missing input gives a null image. Plain red images are enough, since the tests
 * compare sizes and single pixels.
 */
#include "foundation/ImageScaling.h"

#include <gtest/gtest.h>

namespace
{

QImage filled(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(ImageScaling, FitsInsideWithoutEnlarging)
{
    // The smaller of the two ratios decides. For 300x200 in 100x100 it is 1/3, giving 100x67. For
    // 1000x1 it is 1/10, and the height of 0.1 is raised to 1.
    const struct {
        QSize image;
        QSize target;
        QSize expected;
    } cases[] = {
        {{100, 100}, {100, 100}, {100, 100}}, // redrawn at the same size
        {{50, 200}, {100, 100}, {25, 100}},   {{200, 50}, {100, 100}, {100, 25}},
        {{300, 200}, {100, 100}, {100, 67}},  // 66.67 rounds up
        {{150, 100}, {200, 100}, {150, 100}}, // one side only as large as the target
        {{1000, 1}, {100, 100}, {100, 1}},    // never a side of nothing
    };
    for (const auto& c : cases) {
        const QImage scaled =
            cv::imageScaledToFitSize(filled(c.image.width(), c.image.height()), c.target);
        EXPECT_EQ(scaled.size(), c.expected) << c.image.width() << "x" << c.image.height();
    }
}

TEST(ImageScaling, SmallerImageIsReturnedItself)
{
    const QImage small = filled(50, 50);
    const QImage result = cv::imageScaledToFitSize(small, QSize(100, 100));
    // Equal cache keys mean both images share the same data, so nothing was redrawn.
    EXPECT_EQ(result.cacheKey(), small.cacheKey());
}

TEST(ImageScaling, ScaledCopyKeepsContentAndOpacity)
{
    const QImage scaled = cv::imageScaledToFitSize(filled(40, 40), QSize(20, 20));
    EXPECT_EQ(scaled.pixelColor(10, 10), QColor(Qt::red));

    const QImage faded = cv::imageScaledToFitSize(filled(40, 40), QSize(20, 20),
                                                  QPainter::CompositionMode_SourceOver, 0.5);
    // Alpha is stored in 8 bits, where one half becomes 127/255 or 128/255, hence the tolerance.
    EXPECT_NEAR(faded.pixelColor(10, 10).alphaF(), 0.5, 0.01);
}

TEST(ImageScaling, NothingToScaleGivesNullImage)
{
    EXPECT_TRUE(cv::imageScaledToFitSize(QImage(), QSize(10, 10)).isNull());
    EXPECT_TRUE(cv::imageScaledToFitSize(filled(10, 10), QSize(0, 10)).isNull());
}
