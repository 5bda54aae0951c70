#pragma once

#include "document/BackupIndex.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace cv::document
{

// What one backup pass needs to know, worked out once before it starts (on the main thread), so
// that the pass reads no settings and no objects of the document.
struct BackupPassSettings {
    QString indexPath;   // "<support folder>/backups.xml"
    QString folder;      // the one backup folder of this pass
    int daysToKeep = 0;  // a copy this many days old goes; 0 or less keeps every copy
    QString displayName; // the database's name as the user sees it
    QString databaseGuid;
    QString appVersion;
    QDateTime now;
    QString packagePath; // the package whose copies these are; a copy of it has its own
};

// One entry of the Backups menu: its title and the record it restores.
struct BackupMenuEntry {
    QString title;
    BackupRecord record;
};

// The automatic copies of the databases' stores and their index. One object serves the whole
// application: its passes (the background one at opening, the one before a restore) take turns,
// so two passes never write the index at once.
class Backups
{
public:
    // Writes a complete copy of the store to the path it is given; false with the reason when
    // it could not. The copy must be one consistent state of the store.
    using CopyStore = std::function<bool(const QString& target, QString* problem)>;
    // The number of items in a store file (the fresh copy).
    using CountItems = std::function<qint64(const QString& storeFile)>;

    struct PassResult {
        bool copied = false;
        QString copyPath;
        QString problem;                   // why the copy was not made; empty when it was
        std::vector<BackupRecord> records; // this database's records after the pass
    };

    // A pass: what an earlier pass of this database left unfinished is removed, then the copy
    // (under a temporary name, renamed when complete and sound), its record only when it
    // succeeded, then pruning of old copies and of records whose file is gone, then the index
    // written back.
    PassResult runPass(const BackupPassSettings& settings, const CopyStore& copy,
                       const CountItems& countItems);

    // Removes the unfinished copies a pass of this database left when it was cut off (a pass
    // does the same before its copy); for an open that makes no pass.
    void removeUnfinishedCopies(const BackupPassSettings& settings);
    // Removes the covers of deleted items kept for copies that are gone (KeptCovers); a pass
    // does the same after its pruning.
    void pruneKeptCovers(const BackupPassSettings& settings);

    // This database's records, oldest first.
    std::vector<BackupRecord> records(const QString& indexPath, const QString& displayName,
                                      const QString& guid, const QDateTime& now);
    // The records of the package of `settings` only: never those of a copy made from it, nor of
    // the package it was copied from.
    std::vector<BackupRecord> records(const BackupPassSettings& settings);

    // Renames the chosen copy to "<entry title>-RESTORED" and records the new name; answers the
    // path the copy has now (the old one when it could not be renamed), empty when the copy is
    // gone.
    QString markRestored(const BackupPassSettings& settings, const BackupMenuEntry& entry);

    // "<display name>_<dd-MM-yyyy-HH_mm_ss>".
    static QString copyName(const QString& displayName, const QDateTime& time);
    // Whole calendar days from the day of `from` to the day of `to`.
    static qint64 daysBetween(const QDateTime& from, const QDateTime& to);
    // "<documents>/Pelmora/<short name> Vardex/Backup/".
    static QString defaultFolder(const QString& documentsFolder, const QString& shortName);
    // One entry per record, titled "<file name> <item count> <item noun>".
    static std::vector<BackupMenuEntry> menuEntries(const std::vector<BackupRecord>& records,
                                                    const QString& itemNoun);

    // Moves the copies older releases kept inside the package (named like a copy) into `folder`
    // as "old_<display name>_<name>". Nothing else of the package is touched: not the store, nor
    // its journal files. Answers the names moved.
    static QStringList moveOldBackups(const QString& packagePath, const QString& folder,
                                      const QString& displayName);

    // Puts a copy of `backupFile` in place of the store at `storePath`, whose database must be
    // closed. The copy is made beside the store and checked before it replaces it, and the
    // store's journal files go with the old store; on failure the store is left as it was.
    static bool replaceStore(const QString& storePath, const QString& backupFile, QString* problem);

private:
    std::mutex m_mutex;
};

} // namespace cv::document
