#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace cv::userfields::PickListBackdrop
{

// "<UniqueID>_d_<name>.jpg": the display name in lower case, cut to 25 characters, every run of
// characters other than ASCII letters, digits, "_" and "-" made one "_".
QString fileName(qint64 uniqueID, const QString& displayName);

// The picture of a dropped file: only a regular file of at most `maxBytes` that decodes as an
// image; nothing otherwise.
std::optional<QImage> readDroppedFile(const QString& path, qint64 maxBytes);

// The picture as JPEG with the compression factor 0.5 (quality 50); empty when it cannot be
// encoded.
QByteArray jpegData(const QImage& image);

} // namespace cv::userfields::PickListBackdrop
