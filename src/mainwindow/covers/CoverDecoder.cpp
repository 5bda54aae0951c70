#include "mainwindow/covers/CoverDecoder.h"

#include <QFileInfo>
#include <QImageReader>

namespace cv
{

namespace
{

bool withinLimits(const QImageReader& reader, const QSize& source, const CoverDecodeLimits& limits)
{
    if (source.width() > limits.maxSide || source.height() > limits.maxSide)
        return false;
    // The JPEG decoder reads at 1/2, 1/4 or 1/8 of the size when asked for a smaller image; every
    // other decoder allocates the whole picture first.
    if (reader.format() == "jpeg")
        return true;
    return qint64(source.width()) * source.height() <= limits.maxWholeDecodePixels;
}

QSize fittedSize(const QSize& source, const QSize& box)
{
    if (source.width() <= box.width() && source.height() <= box.height())
        return source;
    return source.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

QImage decodeCover(const QString& path, const QSize& box, const CoverDecodeLimits& limits)
{
    if (path.isEmpty() || box.isEmpty())
        return {};
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0 || info.size() > limits.maxFileBytes)
        return {};

    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    // An image whose size cannot be known before decoding cannot be checked, so it is refused.
    const QSize source = reader.size();
    if (!source.isValid() || source.isEmpty() || !withinLimits(reader, source, limits))
        return {};

    const QSize target = fittedSize(source, box);
    reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Rotated (EXIF) images come back turned after scaling: fit them again.
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace cv
