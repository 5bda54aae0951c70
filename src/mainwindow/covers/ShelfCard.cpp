/*
 * Small rules for a shelf card: where the year label starts and which file its cover comes from.
 */
#include "mainwindow/covers/ShelfCard.h"

namespace cv::ShelfCard
{

double yearLabelX(const std::optional<QRectF>& publisherLogoFrame)
{
    if (!publisherLogoFrame)
        return 70.0;
    return publisherLogoFrame->x() + publisherLogoFrame->width() + 3.0;
}

QString comicCoverPath(const QString& frontCover, const QString& previewArt)
{
    return frontCover.isEmpty() ? previewArt : frontCover;
}

QString resolvedCoverPath(const QString& coverPath, const QString& imageFolder)
{
    if (coverPath.isEmpty() || coverPath == QLatin1String(".") || coverPath == QLatin1String(".."))
        return {};
    // Any slash marks a path: "a.jpg" is looked up in the image folder, while "sub/a.jpg" comes
    // back unchanged.
    if (coverPath.contains(QLatin1Char('/')))
        return coverPath;
    return imageFolder + QLatin1Char('/') + coverPath;
}

} // namespace cv::ShelfCard
