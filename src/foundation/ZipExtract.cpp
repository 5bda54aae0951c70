/*
 * Unpacks a zip archive into a new folder in three stages: open the archive, plan its entries,
 * write the planned ones. Planning checks names, types, sizes and clashes for the whole archive,
 * so nothing is created on disk before the last entry has passed. Writing fills a temporary folder
 * beside the destination, which is renamed into place at the end and removed on an earlier return.
 * The libzip handle stays open throughout, because writing reads each entry again by its index.
 */
#include "foundation/ZipArchive.h"
#include "foundation/ZipEntryName.h"
#include "foundation/ZipHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace cv
{

namespace
{

using namespace zipdetail;
using Status = ZipResult::Status;

// File content streams through one buffer of this size, so memory use does not grow with the size
// of an entry.
constexpr qint64 kReadChunk = 64 * 1024;

// One entry that passed every check, ready to be written.
struct PlannedEntry {
    zip_uint64_t index = 0;
    QString name;         // as the archive spells it, for messages
    QString relativePath; // inside the destination; empty for the root folder itself
    bool isFolder = false;
    // Uncompressed size from the headers, 0 for a folder. writeFile() holds the content to exactly
    // this number.
    qint64 declaredSize = 0;
};

// Takes the error as a value, so that a caller can save errno before a call such as close()
// changes it.
QString extractSystemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Errors about the archive's content count as Damaged; the default takes the rest, such as failed
// reads or lack of memory.
Status statusForOpenError(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP:
        return Status::NotAnArchive;
    case ZIP_ER_EXISTS: // two entries share a name
        return Status::UnsafeEntry;
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_EOF:
    case ZIP_ER_COMPNOTSUPP:
        return Status::Damaged;
    default:
        return Status::Unreadable;
    }
}

// The plan and the claims fill up during run() and are not reset, so one object serves one run().
class Extractor
{
public:
    Extractor(const QString& archivePath, const QString& destination,
              const ZipExtractOptions& options)
        : m_archivePath(archivePath)
        , m_destination(QDir::cleanPath(QDir(destination).absolutePath()))
        , m_options(options)
    {
    }

    ZipResult run()
    {
        const QFileInfo destinationInfo(m_destination);
        // exists() follows links and is false for a dangling one, hence the second question. This
        // is the early answer; moveIntoPlace() guards again against a destination that turns up
        // while unpacking.
        if (destinationInfo.exists() || destinationInfo.isSymLink())
            return fail(Status::DestinationExists,
                        QStringLiteral("%1 already exists").arg(m_destination));
        if (!destinationInfo.dir().exists())
            return fail(Status::WriteFailed,
                        QStringLiteral("the folder %1 does not exist").arg(destinationInfo.path()));

        if (ZipResult opened = open(); !opened.ok())
            return opened;
        if (ZipResult planned = plan(); !planned.ok())
            return planned;
        return writeAll();
    }

private:
    ZipResult fail(Status status, const QString& why) const
    {
        return {status, QStringLiteral("Cannot unpack %1: %2").arg(m_archivePath, why)};
    }

    // Ownership of the stream moves from this method to the libzip source and then to the archive,
    // and each failure branch frees what is held at that point. ZIP_CHECKCONS makes libzip compare
    // the archive's headers with each other and refuse it when they disagree.
    ZipResult open()
    {
        FILE* stream = nullptr;
        if (ZipResult opened = openRegularFile(stream); !opened.ok())
            return opened;
        ZipError error;
        zip_source_t* source = zip_source_filep_create(stream, 0, -1, error.get());
        if (!source) {
            std::fclose(stream);
            return fail(Status::Unreadable, error.text());
        }
        // The source owns the stream from here on, and the archive owns the source.
        m_archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, error.get()));
        if (!m_archive) {
            // A failed open leaves the source with us; freeing it closes the stream too.
            zip_source_free(source);
            const Status status = statusForOpenError(error.code());
            // libzip's own text for this code speaks of a file that already exists, which would
            // read as if the destination were meant.
            return fail(status, status == Status::UnsafeEntry
                                    ? QStringLiteral("two entries share one name")
                                    : error.text());
        }
        return {};
    }

    // Opened through a descriptor checked to be a regular file, so that a pipe or a device
    // named as the archive can neither block nor feed endless data.
    ZipResult openRegularFile(FILE*& stream) const
    {
        // O_NONBLOCK lets the open of a pipe without a writer return at once and does not affect
        // reading a regular file. O_NOCTTY keeps a terminal from becoming the controlling one.
        const int fd = ::open(QFile::encodeName(m_archivePath).constData(),
                              O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return fail(Status::Unreadable, extractSystemError(errno));
        struct stat info {
        };
        // Asks the open descriptor rather than the path, so the answer holds for the very file
        // that will be read, even if the path is replaced meanwhile.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return fail(Status::Unreadable, QStringLiteral("not a regular file"));
        }
        stream = ::fdopen(fd, "rb");
        if (!stream) {
            // Saved before close(), which may set errno anew. A failed fdopen leaves the
            // descriptor open, so it is closed here.
            const int error = errno;
            ::close(fd);
            return fail(Status::Unreadable, extractSystemError(error));
        }
        return {};
    }

    // Every entry is checked before the first byte is written, so that a refusal costs no
    // disk space and the sizes declared in the headers cap the job up front.
    ZipResult plan()
    {
        const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
        // The root folder's own entry counts here, although it does not enter the plan.
        if (count > m_options.maxEntries)
            return fail(Status::TooLarge, QStringLiteral("%1 entries, more than the limit of %2")
                                              .arg(count)
                                              .arg(m_options.maxEntries));
        qint64 declaredTotal = 0;
        for (zip_int64_t index = 0; index < count; ++index) {
            PlannedEntry entry;
            if (ZipResult checked = planEntry(zip_uint64_t(index), entry); !checked.ok())
                return checked;
            if (entry.relativePath.isEmpty())
                continue; // the root folder's own entry
            // Written as a subtraction because a declared size can reach INT64_MAX and a sum would
            // overflow. With a limit of 512 and 100 already declared, an entry of 412 bytes passes
            // and one of 413 is refused.
            if (entry.declaredSize > m_options.maxTotalBytes - declaredTotal)
                return tooManyBytes();
            declaredTotal += entry.declaredSize;
            m_plan.push_back(entry);
        }
        return {};
    }

    ZipResult planEntry(zip_uint64_t index, PlannedEntry& entry)
    {
        // libzip guesses how the name is encoded and hands it over as UTF-8.
        const char* rawName = zip_get_name(m_archive.get(), index, ZIP_FL_ENC_GUESS);
        if (!rawName)
            return fail(Status::Damaged,
                        QStringLiteral("entry %1 has no readable name").arg(index));
        const QString name = QString::fromUtf8(rawName);
        ZipEntryPath path = parseZipEntryName(name);
        if (!path.ok())
            return fail(Status::UnsafeEntry, path.error);

        if (!m_options.rootFolder.isEmpty()) {
            // With the root folder "Ex", the name "Ex/a" leaves "a" and "Ex/" leaves nothing,
            // while "Other/a" and a plain "Ex" without the slash are refused.
            if (path.components.first() != m_options.rootFolder ||
                (path.components.size() == 1 && !path.isFolder))
                return fail(Status::UnsafeEntry,
                            QStringLiteral("entry \"%1\" is outside the folder %2")
                                .arg(name, m_options.rootFolder));
            path.components.removeFirst();
        }

        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_archive.get(), index, 0, &system, &attributes) != 0)
            return fail(Status::Damaged, QStringLiteral("entry \"%1\" is unreadable").arg(name));
        if (system == ZIP_OPSYS_UNIX) {
            // The Unix mode sits in the upper 16 bits: 0x81A40000 gives mode 0100644, whose type
            // is S_IFREG.
            const mode_t type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                return fail(Status::UnsafeEntry,
                            QStringLiteral("entry \"%1\" is a symbolic link").arg(name));
            // Type 0 means that none was recorded; the slash at the end of the name then decides
            // alone.
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return fail(Status::UnsafeEntry,
                            QStringLiteral("entry \"%1\" is a special file").arg(name));
            // An entry "a" with the type of a folder is a folder even without the slash. A name
            // with the slash stays one whatever the type says.
            path.isFolder = path.isFolder || type == S_IFDIR;
        }

        zip_stat_t info;
        zip_stat_init(&info);
        // libzip marks in valid which fields it has filled in. Without a size the entry could not
        // be counted against the limit.
        if (zip_stat_index(m_archive.get(), index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE))
            return fail(Status::Damaged, QStringLiteral("entry \"%1\" is unreadable").arg(name));
        if ((info.valid & ZIP_STAT_ENCRYPTION_METHOD) && info.encryption_method != ZIP_EM_NONE)
            return fail(Status::UnsafeEntry, QStringLiteral("entry \"%1\" is encrypted").arg(name));

        entry.index = index;
        entry.name = name;
        entry.isFolder = path.isFolder;
        entry.relativePath = path.components.join(QLatin1Char('/'));
        // Capped before the cast: a larger unsigned value would turn negative and pass the limit
        // test in plan().
        entry.declaredSize = path.isFolder ? 0 : qint64(qMin<zip_uint64_t>(info.size, INT64_MAX));
        // The claim comes last because cutting off the root folder and reading the Unix type can
        // both change which path the entry occupies, and whether as a file or as a folder.
        if (!entry.relativePath.isEmpty() && !m_claims.claim(path))
            return fail(
                Status::UnsafeEntry,
                QStringLiteral("entry \"%1\" repeats or clashes with another entry").arg(name));
        return {};
    }

    ZipResult writeAll()
    {
        const QFileInfo destinationInfo(m_destination);
        // A sibling of the destination, so that the final rename stays within one file system. Its
        // destructor removes the folder and its content on each early return below.
        QTemporaryDir staging(destinationInfo.path() + QStringLiteral("/.") +
                              destinationInfo.fileName() + QStringLiteral(".unpacking-XXXXXX"));
        if (!staging.isValid())
            return fail(Status::WriteFailed, staging.errorString());
        // A temporary folder is private to its owner, but this one becomes the destination itself
        // and gets the usual 0755.
        QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther);
        // The slash at the end matters to the prefix test below: without it "/x/stage2/a" would
        // count as lying inside "/x/stage".
        const QString root = staging.path() + QLatin1Char('/');

        for (const PlannedEntry& entry : m_plan) {
            const QString target = QDir::cleanPath(root + entry.relativePath);
            if (!target.startsWith(root))
                return fail(Status::UnsafeEntry,
                            QStringLiteral("entry \"%1\" leaves the destination").arg(entry.name));
            const QString folder = entry.isFolder ? target : QFileInfo(target).path();
            // mkpath creates missing parents and accepts a folder that is already there, so a file
            // may come before the entry of its own folder.
            if (!QDir().mkpath(folder))
                return fail(Status::WriteFailed, QStringLiteral("cannot create %1").arg(folder));
            if (entry.isFolder)
                continue;
            if (ZipResult result = writeFile(entry, target); !result.ok())
                return result;
        }

        if (const int error = moveIntoPlace(staging.path()); error != 0)
            return fail(error == EEXIST || error == ENOTEMPTY ? Status::DestinationExists
                                                              : Status::WriteFailed,
                        QStringLiteral("cannot move the unpacked files to %1: %2")
                            .arg(m_destination, extractSystemError(error)));
        // The folder now lives at the destination; the automatic removal is switched off only once
        // the move has succeeded.
        staging.setAutoRemove(false);
        return {};
    }

    // Renames without ever replacing: a folder that appeared at the destination meanwhile is
    // kept. Returns 0 or the errno of the failure.
    int moveIntoPlace(const QString& staging) const
    {
        const QByteArray from = QFile::encodeName(staging);
        const QByteArray to = QFile::encodeName(m_destination);
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) ==
            0)
            return 0;
        // EINVAL is how a file system without support for the flag answers; other errors are
        // final.
        if (errno != EINVAL)
            return errno;
        // The file system cannot rename without replacing; a plain rename still refuses a
        // folder with content, and an empty one loses nothing.
        if (QFileInfo::exists(m_destination))
            return EEXIST;
        return std::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }

    // Counts the bytes actually inflated: the sizes in the headers are the archive's own
    // claim, and a bomb lies about them. Holding each entry to its declared size also holds
    // the whole archive to the total that was checked against the limit.
    ZipResult writeFile(const PlannedEntry& entry, const QString& target)
    {
        ZipFilePtr input(zip_fopen_index(m_archive.get(), entry.index, 0));
        if (!input)
            return fail(Status::Damaged, QStringLiteral("entry \"%1\": %2")
                                             .arg(entry.name, QString::fromLocal8Bit(
                                                                  zip_strerror(m_archive.get()))));
        QFile output(target);
        // NewOnly refuses a file that is already there. On a file system that ignores case, "A"
        // and "a" would meet here, although the claims, which compare exactly, let both through.
        if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(Status::WriteFailed,
                        QStringLiteral("cannot create %1: %2").arg(target, output.errorString()));

        QByteArray buffer(kReadChunk, Qt::Uninitialized);
        qint64 entryBytes = 0;
        for (;;) {
            const zip_int64_t count =
                zip_fread(input.get(), buffer.data(), zip_uint64_t(kReadChunk));
            if (count < 0)
                return fail(
                    Status::Damaged,
                    QStringLiteral("entry \"%1\": %2")
                        .arg(entry.name, QString::fromLocal8Bit(zip_file_strerror(input.get()))));
            // Reading goes on to this end mark instead of stopping at the declared size, so that
            // surplus bytes show and libzip gets to compare the checksum, whose mismatch arrives
            // as a negative count.
            if (count == 0)
                break;
            entryBytes += count;
            // Tested before the write, so no more than the declared size reaches the disk. With
            // 100,000 bytes declared, chunks of 65,536 and 34,465 add up to 100,001, and the
            // second is not written.
            if (entryBytes > entry.declaredSize)
                return fail(Status::TooLarge,
                            QStringLiteral("entry \"%1\" expands beyond its declared %2 bytes")
                                .arg(entry.name)
                                .arg(entry.declaredSize));
            if (output.write(buffer.constData(), count) != count)
                return fail(
                    Status::WriteFailed,
                    QStringLiteral("cannot write %1: %2").arg(target, output.errorString()));
        }
        // The loop has already refused surplus bytes, so only a shortfall can get here.
        if (entryBytes != entry.declaredSize)
            return fail(Status::Damaged,
                        QStringLiteral("entry \"%1\" is shorter than declared").arg(entry.name));
        // write() may only have filled QFile's buffer, so a full disk can first show here; the
        // close in the destructor would report nothing.
        if (!output.flush())
            return fail(Status::WriteFailed,
                        QStringLiteral("cannot write %1: %2").arg(target, output.errorString()));
        return {};
    }

    ZipResult tooManyBytes() const
    {
        return fail(Status::TooLarge,
                    QStringLiteral("more than %1 bytes uncompressed").arg(m_options.maxTotalBytes));
    }

    const QString m_archivePath;
    // Absolute and without a slash at the end: for "out/" the last part of the path would be
    // empty, and the staging folder's name and parent are taken from it.
    const QString m_destination;
    const ZipExtractOptions m_options;
    ZipArchivePtr m_archive;
    // Accepted entries in the archive's order; filled by plan(), written by writeAll().
    std::vector<PlannedEntry> m_plan;
    // Holds paths as they lie inside the destination, with the root folder already cut off.
    ZipEntryClaims m_claims;
};

} // namespace

ZipResult extractZipArchive(const QString& archivePath, const QString& destination,
                            const ZipExtractOptions& options)
{
    return Extractor(archivePath, destination, options).run();
}

} // namespace cv
