/*
 * Builds a .jpg file name from an ID and a display name, decodes a dropped file into an image, and
 * encodes an image as JPEG bytes. The functions share no state, and the two that handle pictures
 * answer empty on failure instead of throwing.
 */
#include "userfields/PickListBackdrop.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>

namespace cv::userfields::PickListBackdrop
{

QString fileName(qint64 uniqueID, const QString& displayName)
{
    static const QRegularExpression others(QStringLiteral("([^a-zA-Z0-9_\\-]+)"));
    // The cut comes before the replacement, so the limit counts characters of the display name: ID
    // 7 with "Sci-Fi & Fantasy" gives "7_d_sci-fi_fantasy.jpg".
    QString name = displayName.toLower().left(25);
    name.replace(others, QStringLiteral("_"));
    return QStringLiteral("%1_%2_%3.jpg").arg(uniqueID).arg(QStringLiteral("d"), name);
}

std::optional<QImage> readDroppedFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // Devices, pipes and folders never end or are no pictures; a huge file is refused before
    // it is read.
    if (!info.isFile() || info.size() > maxBytes)
        return std::nullopt;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QByteArray jpegData(const QImage& image)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(50);
    if (!writer.write(image))
        return {};
    return bytes;
}

} // namespace cv::userfields::PickListBackdrop
