#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace cv
{

// Scaled covers kept on disk between runs, one file per source file, cell size and modification
// time, so a changed cover is decoded afresh and an unchanged one never again. Files are written
// atomically; a damaged one is only a miss. All methods are safe to call from worker threads.
class CoverThumbnailStore
{
public:
    // `folder` is created when missing; without a usable folder nothing is stored.
    explicit CoverThumbnailStore(const QString& folder);

    const QString& folder() const { return m_folder; }

    // The thumbnail file for `sourcePath` at `size`, or empty when the source cannot be found.
    QString thumbnailPath(const QString& sourcePath, const QSize& size) const;

    // The stored thumbnail, or a null image when there is none (or it is unreadable).
    QImage read(const QString& thumbnailPath, const QSize& size) const;

    // Stores `image`; answers whether the file is complete on disk.
    bool write(const QString& thumbnailPath, const QImage& image) const;

private:
    QString m_folder;
};

} // namespace cv
