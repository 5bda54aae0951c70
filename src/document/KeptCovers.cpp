#include "document/KeptCovers.h"

#include "document/BackupIndex.h"
#include "foundation/CBDebugger.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CoverPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace cv::document
{

namespace
{

const QString kExternal = QStringLiteral("external");

QDateTime timeOf(const QString& folderName)
{
    return QDateTime::fromString(folderName, QString::fromLatin1(KeptCovers::kTimeFormat));
}

QString digestOf(const QString& path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QDir::cleanPath(path).toUtf8(), QCryptographicHash::Sha1).toHex());
}

// The removal-time folders under `root`, oldest first; names that are not such a time are not ours.
QStringList timeFolders(const QString& root)
{
    QStringList names;
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (timeOf(name).isValid())
            names << name;
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return timeOf(a) < timeOf(b); });
    return names;
}

} // namespace

KeptCovers::KeptCovers(QString backupFolder, QString databaseGuid, Clock clock)
    : m_root(folderOf(backupFolder, databaseGuid))
    , m_clock(std::move(clock))
{
}

QString KeptCovers::folderOf(const QString& backupFolder, const QString& databaseGuid)
{
    return QDir(QDir(backupFolder).filePath(QString::fromLatin1(kFolderName)))
        .filePath(databaseGuid);
}

QString KeptCovers::keptName(const model::CoverRemoval& removal)
{
    if (model::CoverPaths::isBareName(removal.storedValue))
        return removal.storedValue;
    return kExternal + u'/' + digestOf(removal.path);
}

bool KeptCovers::keep(const model::CoverRemoval& removal)
{
    if (!model::CoverFiles::mayRemove(removal))
        return false;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QDir folder(QDir(m_root).filePath(now.toString(QString::fromLatin1(kTimeFormat))));
    const QString target = folder.filePath(keptName(removal));
    if (!QDir().mkpath(QFileInfo(target).path())) {
        CV_DEBUG(QStringLiteral("Cover kept in place: %1 cannot be made").arg(folder.path()));
        return false;
    }
    if (!model::CoverPaths::isBareName(removal.storedValue)) {
        QFile path(target + QStringLiteral(".path"));
        if (!path.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            path.write(QDir::cleanPath(removal.path).toUtf8()) < 0)
            return false;
    }
    // Removed twice in one second (a file shared by items deleted one after the other): the
    // later one is the same file.
    QFile::remove(target);
    if (!QFile::rename(removal.path, target)) {
        CV_DEBUG(QStringLiteral("Cover kept in place: %1 cannot be moved").arg(removal.path));
        return false;
    }
    return true;
}

QString KeptCovers::find(const QString& storedValue, const QString& location,
                         const QDateTime& backupMade) const
{
    const QString name = model::CoverPaths::isBareName(storedValue)
                             ? storedValue
                             : kExternal + u'/' + digestOf(location);
    std::optional<QString> latest;
    for (const QString& time : timeFolders(m_root)) {
        const QString kept = QDir(QDir(m_root).filePath(time)).filePath(name);
        if (!QFileInfo(kept).isFile())
            continue;
        // The file as the backup knew it is the one removed first after the copy was made.
        if (backupMade.isValid() && timeOf(time) >= backupMade)
            return kept;
        latest = kept;
    }
    return latest.value_or(QString());
}

int KeptCovers::putBack(const std::vector<model::CBCollectible*>& items,
                        const model::CoverFiles& files, const QDateTime& backupMade) const
{
    if (!QFileInfo(m_root).isDir())
        return 0;
    int putBack = 0;
    for (const model::CBCollectible* item : items) {
        for (const QString& value : item->coverValues()) {
            if (files.state(value) != model::CoverFileState::Missing)
                continue;
            const QString location = files.location(value);
            const QString kept = find(value, location, backupMade);
            if (kept.isEmpty() || !QDir().mkpath(QFileInfo(location).path()))
                continue;
            // A copy: an older backup may need the same file again.
            if (QFile::copy(kept, location))
                ++putBack;
        }
    }
    return putBack;
}

void KeptCovers::prune(const QString& backupFolder, const QString& databaseGuid,
                       const std::vector<QString>& backupDates)
{
    if (backupFolder.isEmpty() || databaseGuid.isEmpty())
        return;
    const QString root = folderOf(backupFolder, databaseGuid);
    if (!QFileInfo(root).isDir())
        return;
    std::optional<QDateTime> oldest;
    for (const QString& date : backupDates) {
        const QDateTime made =
            QDateTime::fromString(date, QString::fromLatin1(BackupIndex::kDateFormat));
        if (!made.isValid())
            return;
        if (!oldest || made < *oldest)
            oldest = made;
    }
    for (const QString& time : timeFolders(root))
        if (!oldest || timeOf(time) < *oldest)
            QDir(QDir(root).filePath(time)).removeRecursively();
    QDir().rmdir(root); // only when nothing is left
}

} // namespace cv::document
