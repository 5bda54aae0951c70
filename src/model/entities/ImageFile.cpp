/*
 * Loads an image file only after its path and size pass a series of tests, then proves the content
 * by decoding it. readImageFile resolves the path first and runs the later tests and the read on
 * that resolved target, and decodeImageData does the final step and also serves bytes that come
 * from elsewhere.
 */
#include "model/entities/ImageFile.h"

#include "foundation/CBDebugger.h"
#include "model/entities/CoverPaths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace cv::model
{

namespace
{

// Returning nullopt_t lets a caller log and leave in one return statement. Both texts are filled
// in by a single arg call, so a percent sequence inside the reason is not taken for a placeholder.
std::nullopt_t refuse(const QString& path, const QString& reason)
{
    CV_DEBUG(QStringLiteral("Image file refused (%1): %2").arg(reason, path));
    return std::nullopt;
}

} // namespace

std::optional<ImageFile> decodeImageData(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is judged from the bytes alone, as a buffer has no file name to go by.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return ImageFile{bytes, std::move(image)};
}

std::optional<ImageFile> readImageFile(const QString& path, const QString& confinedTo,
                                       qint64 maxSize)
{
    if (path.isEmpty())
        return refuse(path, QStringLiteral("no path"));
    const QString expanded = CoverPaths::expandTilde(path);
    const QFileInfo info(expanded);
    // The existence test follows links, so a link to a vanished file ends here, before
    // canonicalFilePath would return an empty path.
    if (!info.exists())
        return refuse(expanded, QStringLiteral("missing"));
    // Every test below is made on the file the path finally leads to.
    const QString target = info.canonicalFilePath();
    if (!confinedTo.isEmpty() && !CoverPaths::isInsideFolder(target, confinedTo))
        return refuse(expanded, QStringLiteral("outside %1").arg(confinedTo));
    if (!CoverPaths::isRegularFile(target))
        return refuse(expanded, QStringLiteral("not a regular file"));
    if (QFileInfo(target).size() > maxSize)
        return refuse(expanded, QStringLiteral("larger than %1 bytes").arg(maxSize));

    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(expanded, QStringLiteral("unreadable: %1").arg(file.errorString()));
    // The size may have changed since it was tested; never read past the cap.
    const QByteArray bytes = file.read(maxSize + 1);
    // The read asks for one byte more than the cap, which tells a file of exactly maxSize bytes,
    // accepted, from a longer one. An empty file or a failed read gives no bytes and is refused
    // below as not an image.
    if (bytes.size() > maxSize)
        return refuse(expanded, QStringLiteral("larger than %1 bytes").arg(maxSize));
    std::optional<ImageFile> decoded = decodeImageData(bytes);
    if (!decoded)
        return refuse(expanded, QStringLiteral("not an image"));
    return decoded;
}

} // namespace cv::model
