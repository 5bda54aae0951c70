#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace cv::document
{

// One copy of a store as the index records it.
struct BackupRecord {
    QString filename;   // the copy's name in its folder
    QString appVersion; // the application version recorded for the database at the time
    QString date;       // "dd-MM-yyyy-HH_mm_ss"
    QString itemCount;  // decimal text
    QString folder;     // where the copy lies; empty in records written before folders were kept
    // The package whose pass made the copy (its database's package in records written before
    // makers were kept; empty when that is unknown too). Only the maker prunes a copy.
    QString package;

    friend bool operator==(const BackupRecord&, const BackupRecord&) = default;
};

// The copies of one database, oldest first. `guid` is the database's sync identity: two databases
// of the same name keep apart by it. A package copied in the file manager or saved as a copy keeps
// that identity, so `package` (the package's path) tells the copy from the original: the copies
// of a package that still lies where its records say belong to it alone.
struct BackupDatabase {
    QString name;
    QString guid;
    std::vector<BackupRecord> backups;
    QString package; // empty in records written before packages were kept
};

// The index of every database's backups, "backups.xml" in the application's support folder:
//
//   <backups>
//     <database name="Comics" guid="…" package="/path/Comics.vdxp">
//       <backup><filename/><appversion/><date/><nritems/><folder/><package/></backup>
//     </database>
//   </backups>
//
// An index that cannot be read is kept aside as "backups.xml.corrupt-<time>" and a new one is
// started, so that one damaged file never stops every later backup.
class BackupIndex
{
public:
    static constexpr char kFileName[] = "backups.xml";
    static constexpr char kDateFormat[] = "dd-MM-yyyy-HH_mm_ss";

    // "<supportFolder>/backups.xml".
    static QString pathIn(const QString& supportFolder);

    // The index at `path`; empty when there is none. An unreadable one is moved aside (see
    // keptAsidePath()).
    static BackupIndex read(const QString& path, const QDateTime& now);

    // Writes the index atomically, indented; false (the old file intact) when it cannot.
    bool write(const QString& path) const;

    // The database's entry: the one with its identity and package, else one with its identity
    // whose package is not where it was (moved or renamed: this package takes it), else a
    // same-named one that has no identity yet (which takes this one), else a new one appended.
    // An empty `package` matches on the identity alone. The records of other entries of the
    // identity whose package no longer holds the database join it: backups follow the database,
    // not the path it had. A folder counts as holding it only with a store and preferences of
    // that identity.
    BackupDatabase& database(const QString& name, const QString& guid, const QString& package = {});
    // The same without adding; nullptr when there is none.
    const BackupDatabase* find(const QString& name, const QString& guid,
                               const QString& package = {}) const;

    const std::vector<BackupDatabase>& databases() const { return m_databases; }
    // Where an unreadable index was kept; empty when the index was read (or missing).
    QString keptAsidePath() const { return m_keptAsidePath; }
    QString problem() const { return m_problem; }

private:
    int indexOf(const QString& name, const QString& guid, const QString& package) const;
    // Moves into the entry at `into` the records of the other entries of `guid` whose package
    // no longer holds the database, oldest first; answers where that entry is now.
    int adoptOrphans(int into, const QString& guid, const QString& package);

    std::vector<BackupDatabase> m_databases;
    QString m_keptAsidePath;
    QString m_problem;
};

} // namespace cv::document
