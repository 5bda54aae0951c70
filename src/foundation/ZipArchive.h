#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace cv
{

// Zip archives written and unpacked by the application itself: the example database shipped
// with it and the package sent to the mobile app. Archives come from outside as often as from
// us, so unpacking treats every entry name and every size as hostile, and both directions touch
// their destination only once the whole job has succeeded.

// The outcome of packing or unpacking; failures name the archive and, where one is to blame,
// the entry.
struct ZipResult {
    enum class Status {
        Ok,
        // The archive or a source file is missing, not a regular file, or unreadable.
        Unreadable,
        // The file is not a zip archive, or is so truncated that it reads as none.
        NotAnArchive,
        // Inconsistent headers, bad checksums, corrupt compressed data.
        Damaged,
        // A name that leads outside the destination, a link or special file, a name used
        // twice, or an encrypted entry.
        UnsafeEntry,
        // More entries or more bytes than the caller allows.
        TooLarge,
        // Unpacking never merges into or replaces an existing folder.
        DestinationExists,
        // The destination could not be written.
        WriteFailed,
    };

    Status status = Status::Ok;
    QString message; // empty when Ok

    bool ok() const { return status == Status::Ok; }
};

// Bounds an archive must respect before anything of it is written. The defaults are generous
// for the archives we make and still keep a zip bomb from filling the disk.
struct ZipExtractOptions {
    // When set, every entry must lie inside this top-level folder of the archive, and the
    // folder's content becomes the destination's content ("Example.vdxp/a" unpacks to
    // destination/a). Entries outside it are refused.
    QString rootFolder;
    qint64 maxTotalBytes = 512LL * 1024 * 1024;
    qint64 maxEntries = 20'000;
};

// Unpacks the archive at archivePath into the folder destination, which must not exist yet
// and whose parent must. The archive is unpacked into a hidden sibling folder that is renamed
// to destination only when every entry has been written; on any failure nothing is left behind.
// Refused: absolute names, "." or ".." components, backslashes, empty components, symbolic
// links and other special entries, encrypted entries, duplicate names (also a file and a folder
// of the same name), more than maxEntries entries, and more than maxTotalBytes uncompressed
// bytes, whether declared in the headers or found while inflating.
ZipResult extractZipArchive(const QString& archivePath, const QString& destination,
                            const ZipExtractOptions& options = {});

// One entry of an archive to write. The name is '/'-separated and relative; a name ending in
// '/' is a folder entry. The content is sourcePath's file when that is set, otherwise bytes.
struct ZipEntry {
    QString name;
    QByteArray bytes;
    QString sourcePath;
};

// Writes an archive of the entries, ordered by name so that the same input always gives the
// same layout. The archive is written to a temporary sibling and renamed over archivePath only
// when complete; a failure leaves an earlier file at archivePath as it was. Names are held to
// the rules extraction applies, so we never write an archive we would refuse to read.
ZipResult writeZipArchive(const QString& archivePath, QList<ZipEntry> entries);

// Writes an archive of everything inside folder: a folder entry for every subfolder and the
// content of every regular file, each named by its path inside folder, prefixed with
// rootFolder and '/' when rootFolder is set (which also gets a folder entry of its own).
// Symbolic links and special files inside folder are refused rather than followed.
ZipResult writeZipArchiveFromFolder(const QString& archivePath, const QString& folder,
                                    const QString& rootFolder = {});

} // namespace cv
