#include "CoverFiles.h"

#include "mainwindow/covers/CoverDecoder.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cv
{
namespace
{

// A flat grey-scale scan: cheap to write even at sizes a real scanner gives.
QString writeScan(const QTemporaryDir& folder, const char* name, const QSize& size)
{
    QImage image(size, QImage::Format_Grayscale8);
    image.fill(180);
    const QString path = folder.filePath(QString::fromLatin1(name));
    EXPECT_TRUE(image.save(path, nullptr, 80));
    return path;
}

TEST(CoverDecoder, LargeScansDecodeScaledWithinTheCaps)
{
    QTemporaryDir folder;
    const QSize box(150, 150);
    // A 600-dpi scan of a comic: more pixels than may be decoded whole, but the JPEG decoder
    // reads it at an eighth of its size.
    const QImage jpeg = decodeCover(writeScan(folder, "scan.jpg", {6000, 9000}), box);
    EXPECT_EQ(jpeg.size(), QSize(100, 150));
    EXPECT_EQ(jpeg.format(), QImage::Format_ARGB32_Premultiplied);
    // The same as PNG would be decoded whole first: refused.
    EXPECT_TRUE(decodeCover(writeScan(folder, "scan.png", {6000, 9000}), box).isNull());
    // Small covers are not enlarged.
    EXPECT_EQ(decodeCover(writeScan(folder, "small.png", {60, 90}), box).size(), QSize(60, 90));
}

TEST(CoverDecoder, LimitsAreTheCallersToChoose)
{
    QTemporaryDir folder;
    const QString path = writeScan(folder, "cover.png", {1200, 1800});
    CoverDecodeLimits limits;
    EXPECT_FALSE(decodeCover(path, {150, 150}, limits).isNull());
    limits.maxSide = 1000;
    EXPECT_TRUE(decodeCover(path, {150, 150}, limits).isNull());
    limits = {};
    limits.maxFileBytes = 100;
    EXPECT_TRUE(decodeCover(path, {150, 150}, limits).isNull());
    EXPECT_TRUE(decodeCover(path, {0, 0}).isNull()) << "no room, no cover";
}

} // namespace
} // namespace cv
