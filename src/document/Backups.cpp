#include "document/Backups.h"

#include "document/KeptCovers.h"
#include "document/StoreCopy.h"
#include "foundation/CBDebugger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace cv::document
{

namespace
{

const QString kFormat = QString::fromLatin1(BackupIndex::kDateFormat);

void console(int line, const QString& text)
{
    qWarning("%s [%i]: %s", "Backups.cpp", line, qPrintable(text));
}

// A file name from the index names a file directly in its folder, nothing elsewhere.
bool isPlainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(QChar(0));
}

QString recordPath(const BackupRecord& record, const QString& currentFolder)
{
    const QString folder = record.folder.isEmpty() ? currentFolder : record.folder;
    return QDir(folder).filePath(record.filename);
}

qint64 ageOf(const BackupRecord& record, const QDateTime& now)
{
    const QDateTime date = QDateTime::fromString(record.date, kFormat);
    return date.isValid() ? Backups::daysBetween(date, now) : 0;
}

// Removes the records whose copy is gone, and those old enough (deleting their files) when
// `removeOld`.
void prune(BackupDatabase& database, const BackupPassSettings& settings, const QString& fresh,
           bool removeOld)
{
    auto& backups = database.backups;
    const auto goes = [&](const BackupRecord& record) {
        if (!isPlainName(record.filename))
            return true;
        const QString path = recordPath(record, settings.folder);
        if (path == fresh)
            return false;
        // Another package's copy (the original of a package copied, whose records this one
        // took over) is listed but left to the days that package keeps.
        const bool made = record.package.isEmpty() || settings.packagePath.isEmpty() ||
                          QDir::cleanPath(record.package) == QDir::cleanPath(settings.packagePath);
        const bool old = removeOld && made && settings.daysToKeep > 0 &&
                         ageOf(record, settings.now) >= settings.daysToKeep;
        const QFileInfo file(path);
        if (!file.exists())
            return true;
        if (!old)
            return false;
        if (file.isFile() && !QFile::remove(path)) {
            console(__LINE__,
                    QStringLiteral("The old backup \"%1\" could not be removed.").arg(path));
            return false; // still there: keep listing it
        }
        return true;
    };
    backups.erase(std::remove_if(backups.begin(), backups.end(), goes), backups.end());
}

// A restore renames the chosen copy "<name> <items> <noun>-RESTORED" and then records the new
// name. When the program stopped in between, the record still names the old file: it is given
// the restored copy's name, so that the copy is neither lost from the menu nor pruned as gone.
void followRestoredCopies(BackupDatabase& database, const QString& currentFolder)
{
    for (BackupRecord& record : database.backups) {
        if (!isPlainName(record.filename) || QFileInfo::exists(recordPath(record, currentFolder)))
            continue;
        const QDir folder(record.folder.isEmpty() ? currentFolder : record.folder);
        const QRegularExpression restored(
            QStringLiteral("^%1 .+-RESTORED$").arg(QRegularExpression::escape(record.filename)));
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (restored.match(name).hasMatch()) {
                record.filename = name;
                break;
            }
        }
    }
}

// Removes the unfinished copies ("<copy name>.partial" and its journal) that a pass of this
// database cut off by a crash or a kill left in the folder. Passes take turns, so none is running.
void removeUnfinished(const QString& folder, const QString& displayName)
{
    const QRegularExpression unfinished(
        QStringLiteral(
            "^%1_\\d{2}-\\d{2}-\\d{4}-\\d{2}_\\d{2}_\\d{2}(-\\d+)?\\.partial(-journal)?$")
            .arg(QRegularExpression::escape(displayName)));
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (unfinished.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

// The dates of every copy still there that the index lists for the identity `guid`, whichever
// package made it.
std::vector<QString> backupDates(const BackupIndex& index, const QString& guid,
                                 const QString& currentFolder)
{
    std::vector<QString> dates;
    for (const BackupDatabase& database : index.databases())
        if (database.guid == guid)
            for (const BackupRecord& record : database.backups)
                if (isPlainName(record.filename) &&
                    QFileInfo::exists(recordPath(record, currentFolder)))
                    dates.push_back(record.date);
    return dates;
}

} // namespace

QString Backups::copyName(const QString& displayName, const QDateTime& time)
{
    return QStringLiteral("%1_%2").arg(displayName, time.toString(kFormat));
}

qint64 Backups::daysBetween(const QDateTime& from, const QDateTime& to)
{
    return from.toLocalTime().date().daysTo(to.toLocalTime().date());
}

QString Backups::defaultFolder(const QString& documentsFolder, const QString& shortName)
{
    return QStringLiteral("%1/Pelmora/%2 Vardex/Backup/").arg(documentsFolder, shortName);
}

std::vector<BackupMenuEntry> Backups::menuEntries(const std::vector<BackupRecord>& records,
                                                  const QString& itemNoun)
{
    std::vector<BackupMenuEntry> entries;
    entries.reserve(records.size());
    for (const BackupRecord& record : records)
        entries.push_back(
            {QStringLiteral("%1 %2 %3").arg(record.filename, record.itemCount, itemNoun), record});
    return entries;
}

Backups::PassResult Backups::runPass(const BackupPassSettings& settings, const CopyStore& copy,
                                     const CountItems& countItems)
{
    std::lock_guard lock(m_mutex);
    PassResult result;
    qint64 items = 0;
    BackupIndex index = BackupIndex::read(settings.indexPath, settings.now);
    BackupDatabase& database =
        index.database(settings.displayName, settings.databaseGuid, settings.packagePath);
    followRestoredCopies(database, settings.folder);

    if (!QDir().mkpath(settings.folder)) {
        result.problem = QStringLiteral("Error: Create folder failed %1").arg(settings.folder);
        console(__LINE__, result.problem);
    } else {
        removeUnfinished(settings.folder, settings.displayName);
        // Two passes in one second (a restore right after opening) must not replace the
        // first copy, which may be the very one being restored.
        QString name = copyName(settings.displayName, settings.now);
        for (int n = 2; QFileInfo::exists(QDir(settings.folder).filePath(name)); ++n)
            name = QStringLiteral("%1-%2").arg(copyName(settings.displayName, settings.now)).arg(n);
        const QString target = QDir(settings.folder).filePath(name);
        QString problem;
        if (copy(target, &problem)) {
            result.copied = true;
            result.copyPath = target;
            items = countItems ? countItems(target) : 0;
            database.backups.push_back({name, settings.appVersion, settings.now.toString(kFormat),
                                        QString::number(items), QDir::cleanPath(settings.folder),
                                        settings.packagePath.isEmpty()
                                            ? QString()
                                            : QDir::cleanPath(settings.packagePath)});
        } else {
            result.problem = QStringLiteral("Error: %1").arg(problem);
            console(__LINE__, result.problem);
        }
    }
    // Old copies go only once a new one is safely there, and never for a copy of an empty
    // collection: a store that lost its items would otherwise take every copy that still has them.
    if (result.copied)
        prune(database, settings, result.copyPath, items > 0);
    result.records = database.backups;
    if (!index.write(settings.indexPath))
        console(__LINE__, QStringLiteral("Could not write document out..."));
    else
        KeptCovers::prune(settings.folder, settings.databaseGuid,
                          backupDates(index, settings.databaseGuid, settings.folder));
    return result;
}

void Backups::removeUnfinishedCopies(const BackupPassSettings& settings)
{
    std::lock_guard lock(m_mutex);
    removeUnfinished(settings.folder, settings.displayName);
}

void Backups::pruneKeptCovers(const BackupPassSettings& settings)
{
    std::lock_guard lock(m_mutex);
    const BackupIndex index = BackupIndex::read(settings.indexPath, settings.now);
    KeptCovers::prune(settings.folder, settings.databaseGuid,
                      backupDates(index, settings.databaseGuid, settings.folder));
}

std::vector<BackupRecord> Backups::records(const QString& indexPath, const QString& displayName,
                                           const QString& guid, const QDateTime& now)
{
    std::lock_guard lock(m_mutex);
    const BackupIndex index = BackupIndex::read(indexPath, now);
    const BackupDatabase* database = index.find(displayName, guid);
    return database ? database->backups : std::vector<BackupRecord>();
}

std::vector<BackupRecord> Backups::records(const BackupPassSettings& settings)
{
    std::lock_guard lock(m_mutex);
    BackupIndex index = BackupIndex::read(settings.indexPath, settings.now);
    if (!index.find(settings.displayName, settings.databaseGuid, settings.packagePath))
        return {};
    // Read as a pass would take it over; nothing is written here.
    BackupDatabase& database =
        index.database(settings.displayName, settings.databaseGuid, settings.packagePath);
    followRestoredCopies(database, settings.folder);
    return database.backups;
}

QString Backups::markRestored(const BackupPassSettings& settings, const BackupMenuEntry& entry)
{
    std::lock_guard lock(m_mutex);
    if (!isPlainName(entry.record.filename))
        return {};
    const QString folder = entry.record.folder.isEmpty() ? settings.folder : entry.record.folder;
    const QString oldPath = QDir(folder).filePath(entry.record.filename);
    if (!QFileInfo(oldPath).isFile())
        return {};
    const QString newName = entry.title + QStringLiteral("-RESTORED");
    const QString newPath = QDir(folder).filePath(newName);
    if (!isPlainName(newName) || QFileInfo::exists(newPath) || !QFile::rename(oldPath, newPath)) {
        console(__LINE__, QStringLiteral("Error: \"%1\" could not be renamed.").arg(oldPath));
        return oldPath;
    }
    BackupIndex index = BackupIndex::read(settings.indexPath, settings.now);
    BackupDatabase& database =
        index.database(settings.displayName, settings.databaseGuid, settings.packagePath);
    for (BackupRecord& record : database.backups) {
        if (record.filename == entry.record.filename &&
            QDir::cleanPath(record.folder.isEmpty() ? settings.folder : record.folder) ==
                QDir::cleanPath(folder)) {
            record.filename = newName;
            record.folder = QDir::cleanPath(folder);
        }
    }
    if (!index.write(settings.indexPath))
        console(__LINE__, QStringLiteral("Could not write document out..."));
    return newPath;
}

QStringList Backups::moveOldBackups(const QString& packagePath, const QString& folder,
                                    const QString& displayName)
{
    // "<name>_dd-MM-yyyy-HH_mm_ss" and nothing after it: the journal files of the store
    // ("-journal", "-wal", "-shm") and the store itself never match.
    static const QRegularExpression oldCopy(
        QStringLiteral("^.+_\\d{2}-\\d{2}-\\d{4}-\\d{2}_\\d{2}_\\d{2}$"));
    QStringList moved;
    const QFileInfoList entries =
        QDir(packagePath).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!oldCopy.match(entry.fileName()).hasMatch())
            continue;
        if (!QDir().mkpath(folder))
            break;
        const QString target =
            QDir(folder).filePath(QStringLiteral("old_%1_%2").arg(displayName, entry.fileName()));
        if (QFileInfo::exists(target) || !QFile::rename(entry.absoluteFilePath(), target)) {
            CV_DEBUG(QStringLiteral("Error: \"%1\" could not be moved to \"%2\".")
                         .arg(entry.absoluteFilePath(), target));
            continue;
        }
        moved << entry.fileName();
    }
    return moved;
}

bool Backups::replaceStore(const QString& storePath, const QString& backupFile, QString* problem)
{
    // The copy is read as a plain file, then checked: SQLite opening the backup itself would
    // leave journal files of it in the backup folder. Nothing writes a finished copy.
    const QString incoming = storePath + QStringLiteral(".restoring");
    QFile::remove(incoming);
    if (!QFile::copy(backupFile, incoming)) {
        if (problem)
            *problem = QStringLiteral("\"%1\" could not be copied.").arg(backupFile);
        return false;
    }
    if (const QString check = StoreCopy::integrityCheck(incoming); check != u"ok") {
        QFile::remove(incoming);
        if (problem)
            *problem = QStringLiteral("The copy \"%1\" is not sound: %2").arg(backupFile, check);
        return false;
    }
    // The journal files belong to the store being replaced; left beside the new one they would
    // be replayed into it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = storePath + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::remove(companion)) {
            QFile::remove(incoming);
            if (problem)
                *problem = QStringLiteral("\"%1\" could not be removed.").arg(companion);
            return false;
        }
    }
    if (std::rename(QFile::encodeName(incoming).constData(),
                    QFile::encodeName(storePath).constData()) != 0) {
        QFile::remove(incoming);
        if (problem)
            *problem = QStringLiteral("\"%1\" could not be replaced.").arg(storePath);
        return false;
    }
    return true;
}

} // namespace cv::document
