#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace cv::model
{

// Image files named by imported records, stored values and users are read only when they are
// what they claim: a readable regular file, not larger than this, whose content decodes as an
// image. Anything else (a device such as /dev/zero, a folder, a pipe, a key file) is refused.
inline constexpr qint64 kMaxImageFileSize = qint64(50) * 1024 * 1024;

struct ImageFile {
    QByteArray bytes; // the file's content, as it was read
    QImage image;     // the content decoded
};

// Reads the image file at `path` ("~" expanded). When `confinedTo` is not empty, the file must
// resolve (links followed) to a place inside that folder, so a link cannot lead out of it. A
// refusal writes a debug line saying why.
std::optional<ImageFile> readImageFile(const QString& path, const QString& confinedTo = {},
                                       qint64 maxSize = kMaxImageFileSize);

// `bytes` decoded; nothing when they are no image.
std::optional<ImageFile> decodeImageData(const QByteArray& bytes);

} // namespace cv::model
