/*
 * Packs a list of entries, or everything below a folder, into a zip archive through libzip. The
 * folder form only gathers entries and then joins the list form: sort by name, check, write to a
 * temporary file beside the target, set its permissions and rename it over the target. libzip is
 * handed the sources while entries are added but reads them when the archive is closed, so the
 * entry list must stay alive until then. The first failure ends the job and comes back as a
 * ZipResult.
 */
#include "foundation/ZipArchive.h"
#include "foundation/ZipEntryName.h"
#include "foundation/ZipHandle.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace cv
{

namespace
{

using namespace zipdetail;
using Status = ZipResult::Status;

// Unix permissions recorded with each entry; without them some unpackers create files nobody
// may read.
constexpr zip_uint32_t kFileAttributes = zip_uint32_t(S_IFREG | 0644) << 16;
// The low 0x10 is the MS-DOS folder attribute, for unpackers that ignore the Unix mode in the
// upper 16 bits.
constexpr zip_uint32_t kFolderAttributes = (zip_uint32_t(S_IFDIR | 0755) << 16) | 0x10;

// The end-of-central-directory record of an archive without entries. libzip deletes an archive
// that ends up empty instead of writing one.
const QByteArray kEmptyArchive = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

class Writer
{
public:
    // Made absolute and cleaned once, so that the temporary file's folder and the rename target
    // derive from the same path.
    explicit Writer(const QString& archivePath)
        : m_archivePath(QDir::cleanPath(QDir(archivePath).absolutePath()))
    {
    }

    ZipResult run(QList<ZipEntry> entries)
    {
        // QString compares by code unit, not by locale, so the order is the same on every machine.
        // Equal names have no fixed order, but check() refuses them.
        std::sort(entries.begin(), entries.end(),
                  [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
        if (ZipResult checked = check(entries); !checked.ok())
            return checked;
        if (entries.isEmpty())
            return writeEmpty();

        // Placed in the target's folder so that the rename stays within one file system. Declared
        // before the archive handle, so an early return discards the handle first and removes the
        // file after it.
        QTemporaryFile partial(QFileInfo(m_archivePath).path() + QStringLiteral("/.") +
                               QFileInfo(m_archivePath).fileName() +
                               QStringLiteral(".writing-XXXXXX"));
        if (!partial.open())
            return fail(Status::WriteFailed, partial.errorString());
        // libzip works on the file by its path; this object only keeps the name and removes the
        // file if the job fails.
        partial.close();
        const QString partialPath = partial.fileName();

        int error = 0;
        ZipArchivePtr archive(
            zip_open(QFile::encodeName(partialPath).constData(), ZIP_TRUNCATE, &error));
        if (!archive)
            return fail(Status::WriteFailed, ZipError(error).text());
        for (const ZipEntry& entry : std::as_const(entries)) {
            if (ZipResult added = add(archive.get(), entry); !added.ok())
                return added;
        }
        // Sources are read here; a failure leaves the archive open, for the deleter to discard.
        if (zip_close(archive.get()) != 0)
            return fail(Status::WriteFailed, QString::fromLocal8Bit(zip_strerror(archive.get())));
        // A successful zip_close has already freed the handle; the deleter must not touch it
        // again.
        archive.release();
        return moveIntoPlace(partial);
    }

private:
    ZipResult fail(Status status, const QString& why) const
    {
        // Both values go into one arg() call, so a "%2" inside the path is not taken for a
        // placeholder.
        return {status, QStringLiteral("Cannot write %1: %2").arg(m_archivePath, why)};
    }

    // Everything that can be known before writing is checked first, so a bad entry never
    // costs a half-written archive.
    ZipResult check(const QList<ZipEntry>& entries) const
    {
        ZipEntryClaims claims;
        for (const ZipEntry& entry : entries) {
            const ZipEntryPath path = parseZipEntryName(entry.name);
            if (!path.ok())
                return fail(Status::UnsafeEntry, path.error);
            // For example "a" followed by "a/b" fails here: the second needs a folder where the
            // first puts a file.
            if (!claims.claim(path))
                return fail(Status::UnsafeEntry,
                            QStringLiteral("entry \"%1\" repeats or clashes with another entry")
                                .arg(entry.name));
            // Only existence and type are tested; whether the file can be read shows when libzip
            // reads it. stat follows links, so a link to a regular file passes here.
            if (!path.isFolder && !entry.sourcePath.isEmpty()) {
                struct stat info {
                };
                if (::stat(QFile::encodeName(entry.sourcePath).constData(), &info) != 0 ||
                    !S_ISREG(info.st_mode))
                    return fail(Status::Unreadable,
                                QStringLiteral("%1 is not a readable file").arg(entry.sourcePath));
            }
        }
        return {};
    }

    ZipResult add(zip_t* archive, const ZipEntry& entry) const
    {
        const QByteArray name = entry.name.toUtf8();
        // Stays -1 when no source could be made, and libzip reports its own failures as negative
        // too, so one test below covers both.
        zip_int64_t index = -1;
        if (entry.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t* source =
                entry.sourcePath.isEmpty()
                    // The bytes stay alive in the caller's list until zip_close has read them.
                    ? zip_source_buffer(archive, entry.bytes.constData(),
                                        zip_uint64_t(entry.bytes.size()), 0)
                    : zip_source_file(archive, QFile::encodeName(entry.sourcePath).constData(), 0,
                                      0);
            if (source) {
                index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
                // libzip takes over the source only when adding succeeds; otherwise it is still
                // ours to free.
                if (index < 0)
                    zip_source_free(source);
            }
        }
        const zip_uint32_t attributes =
            entry.name.endsWith(QLatin1Char('/')) ? kFolderAttributes : kFileAttributes;
        if (index < 0 || zip_file_set_external_attributes(archive, zip_uint64_t(index), 0,
                                                          ZIP_OPSYS_UNIX, attributes) != 0)
            return fail(Status::WriteFailed,
                        QStringLiteral("entry \"%1\": %2")
                            .arg(entry.name, QString::fromLocal8Bit(zip_strerror(archive))));
        return {};
    }

    ZipResult moveIntoPlace(QTemporaryFile& partial) const
    {
        // A temporary file is private to its owner; the archive gets the permissions of the
        // file it replaces, or those of an ordinary document.
        const QFileInfo existing(m_archivePath);
        const QFile::Permissions permissions =
            existing.isFile()
                ? existing.permissions()
                : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        // Done before the rename, so the mode is settled when the archive appears at its final
        // path.
        QFile::setPermissions(partial.fileName(), permissions);
        // QFile::rename would refuse to replace an existing file; this one replaces it in a single
        // step.
        if (std::rename(QFile::encodeName(partial.fileName()).constData(),
                        QFile::encodeName(m_archivePath).constData()) != 0)
            return fail(Status::WriteFailed, QString::fromLocal8Bit(std::strerror(errno)));
        // Nothing is left under the temporary name now; until here the failure paths rely on the
        // automatic removal.
        partial.setAutoRemove(false);
        return {};
    }

    ZipResult writeEmpty() const
    {
        // Nothing changes at the target until commit() succeeds, the same promise run() keeps with
        // its own temporary file.
        QSaveFile file(m_archivePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(kEmptyArchive) != kEmptyArchive.size() ||
            !file.commit())
            return fail(Status::WriteFailed, file.errorString());
        return {};
    }

    const QString m_archivePath;
};

// The entries for everything below folder, named by their path inside it.
ZipResult collectFolder(const QString& folder, const QString& prefix, QList<ZipEntry>& entries)
{
    // Both sides absolute: QDir takes a relative path as relative to itself, not to the
    // current folder, and would name every entry with the folder's path once more.
    const QString base = QFileInfo(folder).absoluteFilePath();
    const QDir root(base);
    // Hidden and System bring in dot files, broken links, pipes and devices, which must reach the
    // tests below instead of being left out silently.
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // With base "/tmp/ex" and prefix "Ex/", the file "/tmp/ex/a/b.txt" is named "Ex/a/b.txt".
        const QString name = prefix + root.relativeFilePath(info.filePath());
        // Tested first, because isDir() and isFile() follow links and would answer for the link's
        // target.
        if (info.isSymLink())
            return {Status::UnsafeEntry,
                    QStringLiteral("Cannot pack %1: it is a symbolic link").arg(info.filePath())};
        if (info.isDir())
            entries.append({name + QLatin1Char('/'), {}, {}});
        else if (info.isFile())
            entries.append({name, {}, info.filePath()});
        else
            return {Status::UnsafeEntry,
                    QStringLiteral("Cannot pack %1: it is a special file").arg(info.filePath())};
    }
    return {};
}

} // namespace

ZipResult writeZipArchive(const QString& archivePath, QList<ZipEntry> entries)
{
    return Writer(archivePath).run(std::move(entries));
}

ZipResult writeZipArchiveFromFolder(const QString& archivePath, const QString& folder,
                                    const QString& rootFolder)
{
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir() || folderInfo.isSymLink())
        return {Status::Unreadable, QStringLiteral("Cannot pack %1: not a folder").arg(folder)};

    QList<ZipEntry> entries;
    QString prefix;
    if (!rootFolder.isEmpty()) {
        // With its slash the prefix is both the name of the root's own folder entry and the start
        // of each collected name.
        prefix = rootFolder + QLatin1Char('/');
        entries.append({prefix, {}, {}});
    }
    if (ZipResult collected = collectFolder(folder, prefix, entries); !collected.ok())
        return collected;
    // Names found on disk face the same checks as any others: a file called "a\b" is legal on
    // Linux yet makes the job fail.
    return writeZipArchive(archivePath, std::move(entries));
}

} // namespace cv
