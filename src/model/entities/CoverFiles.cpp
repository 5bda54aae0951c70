/*
 * Turns the value an item stores for its cover into a file on disk, and reads, writes, copies or
 * removes that file. A value without a slash names a file in the internal folder and one with a
 * slash is a path of its own; this split steers reading, removal and duplication. The object works
 * on its own copy of the settings, so one made before a setting changes keeps the old folders.
 * Writing creates no folder, so ensureFolder has to succeed first where the target may be missing.
 */
#include "model/entities/CoverFiles.h"

#include "foundation/CBDebugger.h"
#include "foundation/ConsoleLine.h"
#include "model/core/ModelEnvironment.h"
#include "model/entities/CoverNames.h"
#include "model/entities/CoverPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cv::model
{

namespace
{

constexpr int kExternalStorage = 2;

QString joined(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'/'))
        return folder + name;
    return folder + u'/' + name;
}

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

CoverFolderSettings coverFolderSettings(const ModelEnvironment& environment)
{
    return {environment.imageFolder(),
            environment.userDefault(QString(kPreferencesSaveImageIn)).toInt(),
            environment.userDefault(QString(kPreferencesSaveImageFolder)).toString()};
}

CoverFiles::CoverFiles(CoverFolderSettings settings)
    : m_settings(std::move(settings))
{
}

ImageFolder CoverFiles::targetFolder() const
{
    // With saveImageIn at 2 but no external folder set, new covers still go to the internal one.
    // The flag returned with the path tells writeCover which form of value to store.
    if (m_settings.saveImageIn == kExternalStorage && !m_settings.externalFolder.isEmpty())
        return {m_settings.externalFolder, false};
    return {m_settings.internalFolder, true};
}

QString CoverFiles::internalPath(const QString& name) const
{
    return joined(CoverPaths::expandTilde(m_settings.internalFolder), name);
}

QString CoverFiles::location(const QString& storedValue) const
{
    // isBareName refuses "." and "..", so without this test they would reach the last return and
    // name a directory.
    if (storedValue.isEmpty() || storedValue == u"." || storedValue == u"..")
        return {};
    if (CoverPaths::isBareName(storedValue))
        return internalPath(storedValue);
    return CoverPaths::expandTilde(storedValue);
}

CoverFileState CoverFiles::state(const QString& storedValue) const
{
    const QString path = location(storedValue);
    if (path.isEmpty())
        return CoverFileState::None;
    // The test follows links: a link whose target is gone counts as Missing, and a folder of that
    // name as Present.
    return QFileInfo::exists(path) ? CoverFileState::Present : CoverFileState::Missing;
}

std::optional<ImageFile> CoverFiles::readCover(const QString& storedValue) const
{
    const QString path = location(storedValue);
    if (path.isEmpty())
        return std::nullopt;
    const QString confinedTo =
        CoverPaths::isBareName(storedValue) ? m_settings.internalFolder : QString();
    return readImageFile(path, confinedTo);
}

QImage CoverFiles::coverImage(const QString& storedValue) const
{
    std::optional<ImageFile> file = readCover(storedValue);
    return file ? std::move(file->image) : QImage();
}

bool CoverFiles::ensureFolder(const QString& folder)
{
    const QString path = CoverPaths::expandTilde(folder);
    const QFileInfo info(path);
    // A link whose target is gone does not "exist" but still occupies the name, so it skips mkpath
    // and fails the isDir test below.
    if (!info.exists() && !info.isSymLink()) {
        if (path.isEmpty() || !QDir().mkpath(path)) {
            writeLocatedConsoleLine(QStringLiteral("Failed to create image folder!"));
            return false;
        }
        return true;
    }
    if (!info.isDir()) {
        writeLocatedConsoleLine(QStringLiteral("Image path is not a directory!"));
        return false;
    }
    return true;
}

std::optional<CoverWrite> CoverFiles::writeCover(const QByteArray& data, const ImageFolder& folder,
                                                 const QString& fileName) const
{
    if (data.isEmpty()) {
        writeLocatedConsoleLine(QStringLiteral("Image data is nil!!!"));
        return std::nullopt;
    }
    if (!CoverPaths::isBareName(fileName) || folder.path.isEmpty()) {
        CV_DEBUG(QStringLiteral("Cover not written: bad name \"%1\" in \"%2\"")
                     .arg(fileName, folder.path));
        return std::nullopt;
    }
    // Absolute, so that the recorded path and removal name the same file even if the working
    // directory changes before they are used.
    const QString folderPath = QFileInfo(CoverPaths::expandTilde(folder.path)).absoluteFilePath();
    const QString path = joined(folderPath, fileName);

    // The old content has to be read before writeFile replaces it. Asking isSymLink too catches a
    // dangling link, for which exists() is false.
    std::optional<QByteArray> previous;
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        if (!CoverPaths::isRegularFile(path)) {
            CV_DEBUG(QStringLiteral("Cover not written: not a regular file at %1").arg(path));
            return std::nullopt;
        }
        previous = readWhole(path);
    }
    if (!writeFile(path, data))
        return std::nullopt;

    // The external value keeps the folder as the setting holds it: "~/Covers" and "7_f_sunset.jpg"
    // store "~/Covers/7_f_sunset.jpg", while path holds the expanded file. An internal cover
    // stores just "7_f_sunset.jpg", so it is looked up in whatever the internal folder is at the
    // time.
    const QString storedValue = folder.isInternal ? fileName : joined(folder.path, fileName);
    return CoverWrite{storedValue, path, std::move(previous),
                      CoverRemoval{storedValue, path, folderPath}};
}

bool CoverFiles::writeFile(const QString& path, const QByteArray& data)
{
    const QString target = CoverPaths::expandTilde(path);
    const QFileInfo info(target);
    if ((info.exists() || info.isSymLink()) && !CoverPaths::isRegularFile(target)) {
        CV_DEBUG(QStringLiteral("File not written: not a regular file at %1").arg(target));
        return false;
    }
    QSaveFile file(target);
    // The bytes go to a temporary file that replaces the target at commit, so a failed open or a
    // short write leaves the old file as it was. The order of the tests keeps commit from running
    // on incomplete data.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        CV_DEBUG(QStringLiteral("File not written: %1: %2").arg(target, file.errorString()));
        return false;
    }
    return true;
}

bool CoverFiles::canDeleteCurrentCoverAtPath(const QString& storedValue) const
{
    if (CoverPaths::isBareName(storedValue))
        return true;
    if (storedValue.isEmpty() || m_settings.externalFolder.isEmpty())
        return false;
    return CoverPaths::isInsideFolder(storedValue, m_settings.externalFolder);
}

std::optional<CoverRemoval> CoverFiles::removalFor(const QString& storedValue) const
{
    if (!canDeleteCurrentCoverAtPath(storedValue))
        return std::nullopt;
    if (CoverPaths::isBareName(storedValue)) {
        const QString folder = CoverPaths::expandTilde(m_settings.internalFolder);
        return CoverRemoval{storedValue, internalPath(storedValue), folder};
    }
    // The folder is recorded along with the path, so mayRemove later tests against the folder of
    // this moment, not a changed setting.
    return CoverRemoval{storedValue, CoverPaths::expandTilde(storedValue),
                        CoverPaths::expandTilde(m_settings.externalFolder)};
}

bool CoverFiles::removeFile(const CoverRemoval& removal)
{
    return mayRemove(removal) && QFile::remove(removal.path);
}

bool CoverFiles::mayRemove(const CoverRemoval& removal)
{
    // The cheap test first: items whose file is gone (or never came) are common, and the
    // containment test resolves both paths through every folder above them.
    if (!CoverPaths::isRegularFile(removal.path)) {
        CV_DEBUG(QStringLiteral("Cover kept: %1 is not a regular file").arg(removal.path));
        return false;
    }
    // This resolves the folders above the file but not the file itself; the regular-file test
    // before it is what rules out a link.
    if (!CoverPaths::isInsideFolder(removal.path, removal.folder)) {
        CV_DEBUG(
            QStringLiteral("Cover kept: %1 is not inside %2").arg(removal.path, removal.folder));
        return false;
    }
    return true;
}

QString CoverFiles::duplicateCover(const QString& storedValue) const
{
    if (!CoverPaths::isBareName(storedValue))
        return {};
    const QString source = internalPath(storedValue);
    const QString name = CoverNames::duplicateFileName(storedValue);
    const QString copy = internalPath(name);
    if (!CoverPaths::isInsideFolder(source, m_settings.internalFolder) ||
        !CoverPaths::isRegularFile(source))
        return {};
    // A copy made for an earlier duplicate stays: QFile::copy never overwrites.
    QFile::copy(source, copy);
    return CoverPaths::isRegularFile(copy) ? name : QString();
}

} // namespace cv::model
