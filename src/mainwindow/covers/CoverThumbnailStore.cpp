/*
 * Names, reads and writes the scaled covers kept on disk. A caller first turns a source path and
 * size into a file name with thumbnailPath(), then passes that name to read() or write(). An empty
 * name runs through all three as the sign that nothing can be stored.
 */
#include "mainwindow/covers/CoverThumbnailStore.h"

#include "mainwindow/covers/CoverDecoder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace cv
{

namespace
{

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    // One known 32-bit layout lets each pixel be read as a QRgb below, whatever format the image
    // came in.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

CoverThumbnailStore::CoverThumbnailStore(const QString& folder)
{
    if (!folder.isEmpty() && QDir().mkpath(folder))
        m_folder = folder;
}

QString CoverThumbnailStore::thumbnailPath(const QString& sourcePath, const QSize& size) const
{
    if (m_folder.isEmpty())
        return {};
    const QFileInfo source(sourcePath);
    if (!source.isFile())
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(source.absoluteFilePath().toUtf8());
    // Size, modification time and byte count go into the hash with the path, so a change in any of
    // them leads to another file name: 100x100 and 200x200 covers of one source are separate
    // files.
    hash.addData(QStringLiteral("\n%1x%2\n%3\n%4")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(source.lastModified().toMSecsSinceEpoch())
                     .arg(source.size())
                     .toUtf8());
    return m_folder + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) +
           QStringLiteral(".thumb");
}

QImage CoverThumbnailStore::read(const QString& thumbnailPath, const QSize& size) const
{
    if (thumbnailPath.isEmpty())
        return {};
    return decodeCover(thumbnailPath, size);
}

bool CoverThumbnailStore::write(const QString& thumbnailPath, const QImage& image) const
{
    if (thumbnailPath.isEmpty() || image.isNull())
        return false;
    QSaveFile file(thumbnailPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Covers are opaque scans or photographs, which JPEG keeps small; transparent art keeps its
    // alpha in PNG.
    const bool opaque = isOpaque(image);
    // The format is named outright because the .thumb suffix tells Qt nothing about it.
    QImageWriter writer(&file, opaque ? "jpeg" : "png");
    if (opaque)
        writer.setQuality(90);
    // The commit runs only after a complete write; without it QSaveFile discards its temporary
    // file and leaves an earlier thumbnail as it was.
    return writer.write(image) && file.commit();
}

} // namespace cv
