#include "document/KeptCovers.h"

#include "document/BackupIndex.h"
#include "foundation/CBDebugger.h"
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
// How many seconds after the present one may take a content kept in a crowded second.
constexpr int kSecondsToTry = 60;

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

std::optional<QByteArray> readWhole(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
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

QDir KeptCovers::folderAt(const QDateTime& time) const
{
    return QDir(QDir(m_root).filePath(time.toString(QString::fromLatin1(kTimeFormat))));
}

QDir KeptCovers::folderNow() const
{
    return folderAt(m_clock ? m_clock() : QDateTime::currentDateTime());
}

bool KeptCovers::prepare(const model::CoverRemoval& file, const QString& target)
{
    if (!QDir().mkpath(QFileInfo(target).path())) {
        CV_DEBUG(QStringLiteral("Image not kept: %1 cannot be made").arg(QFileInfo(target).path()));
        return false;
    }
    if (model::CoverPaths::isBareName(file.storedValue))
        return true;
    QFile path(target + QStringLiteral(".path"));
    return path.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           path.write(QDir::cleanPath(file.path).toUtf8()) >= 0;
}

bool KeptCovers::keep(const model::CoverRemoval& removal)
{
    if (!model::CoverFiles::mayRemove(removal))
        return false;
    const QString target = folderNow().filePath(keptName(removal));
    if (!prepare(removal, target))
        return false;
    // Removed twice in one second (a file shared by items deleted one after the other): the
    // later one is the same file.
    QFile::remove(target);
    if (!QFile::rename(removal.path, target)) {
        CV_DEBUG(QStringLiteral("Cover kept in place: %1 cannot be moved").arg(removal.path));
        return false;
    }
    return true;
}

bool KeptCovers::keepContent(const model::CoverRemoval& file, const QByteArray& content)
{
    // Only the image folders' own files: nothing else is ever replaced or cleaned up.
    if (content.isEmpty() || !model::CoverPaths::isInsideFolder(file.path, file.folder))
        return false;
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    // The first content kept in a second is the one a copy made before saw. Another content of
    // the same file in that second (replaced twice, or replaced then restored) takes the next
    // free second rather than being lost.
    for (int later = 0; later < kSecondsToTry; ++later) {
        const QString target = folderAt(now.addSecs(later)).filePath(keptName(file));
        if (!QFileInfo::exists(target))
            return prepare(file, target) && model::CoverFiles::writeFile(target, content);
        if (readWhole(target) == content)
            return true;
    }
    CV_DEBUG(QStringLiteral("Image not kept: no free second for %1").arg(file.path));
    return false;
}

QString KeptCovers::find(const QString& storedValue, const QString& location,
                         const QDateTime& backupMade, bool keptSinceOnly) const
{
    const QString name = model::CoverPaths::isBareName(storedValue)
                             ? storedValue
                             : kExternal + u'/' + digestOf(location);
    std::optional<QString> latest;
    for (const QString& time : timeFolders(m_root)) {
        const QString kept = QDir(QDir(m_root).filePath(time)).filePath(name);
        if (!QFileInfo(kept).isFile())
            continue;
        // The file as the backup knew it is the one that left first after the copy was made.
        if (backupMade.isValid() && timeOf(time) >= backupMade)
            return kept;
        latest = kept;
    }
    return keptSinceOnly ? QString() : latest.value_or(QString());
}

bool KeptCovers::putBackOne(const QString& storedValue, const model::CoverFiles& files,
                            const QDateTime& backupMade)
{
    const QString location = files.location(storedValue);
    switch (files.state(storedValue)) {
    case model::CoverFileState::None:
        return false;
    case model::CoverFileState::Missing: {
        const QString kept = find(storedValue, location, backupMade, false);
        // A copy: an older backup may need the same file again.
        return !kept.isEmpty() && QDir().mkpath(QFileInfo(location).path()) &&
               QFile::copy(kept, location);
    }
    case model::CoverFileState::Present:
        break;
    }
    // Without the copy's time nothing says which content it saw: the present one stays.
    const std::optional<model::CoverRemoval> present = files.removalFor(storedValue);
    if (!backupMade.isValid() || !present || !model::CoverFiles::mayRemove(*present))
        return false;
    const QString kept = find(storedValue, location, backupMade, true);
    if (kept.isEmpty())
        return false;
    const std::optional<QByteArray> before = readWhole(kept);
    const std::optional<QByteArray> now = readWhole(location);
    if (!before || !now || *before == *now)
        return false;
    return keepContent(*present, *now) && model::CoverFiles::writeFile(location, *before);
}

int KeptCovers::putBack(const QStringList& storedValues, const model::CoverFiles& files,
                        const QDateTime& backupMade)
{
    if (!QFileInfo(m_root).isDir())
        return 0;
    int putBack = 0;
    for (const QString& value : storedValues)
        putBack += putBackOne(value, files, backupMade) ? 1 : 0;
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
