#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// Layout rules of a shelf card (one item shown as cover, title, issue, year and publisher logo).
namespace cv::ShelfCard
{

// Left edge of the year label: 3 pixels after the publisher logo, or 70 without a logo.
double yearLabelX(const std::optional<QRectF>& publisherLogoFrame);

// The cover a comic's card shows: its front cover, or its preview art when it has none.
QString comicCoverPath(const QString& frontCover, const QString& previewArt);

// A stored cover path as a file to read: a bare file name lives in the database's image folder,
// anything longer is used as it is. Empty (the card shows the placeholder) for an empty path and
// for "." and "..", which name folders, not covers.
QString resolvedCoverPath(const QString& coverPath, const QString& imageFolder);

} // namespace cv::ShelfCard
