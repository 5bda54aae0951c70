#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace cv::model
{

class Migrations;
class Schema;
class SqliteDatabase;
struct StoreHeader;

// A look at an existing store file before anything may write to it. Every reason to refuse the
// file is found here, so a refused file stays byte-identical with nothing created beside it,
// whatever its journal mode and whatever journals lie beside it. Throws StoreError (or
// SqliteError, which the caller words) naming the reason.
class StoreInspection
{
public:
    // Whether the walk over every page (the costliest look, a third of a second for 100,000
    // comics) must be done here, or may be left to run beside the first reads of the store.
    enum class Pages { CheckedHere, MayBeCheckedAlongside };

    StoreInspection(const QString& path, const Schema& schema, const Migrations& migrations,
                    Pages pages = Pages::CheckedHere);
    ~StoreInspection();
    StoreInspection(const StoreInspection&) = delete;
    StoreInspection& operator=(const StoreInspection&) = delete;

    qint64 version() const { return m_version; }
    // True when the pages were left to be checked alongside (checkPages on a connection of the
    // caller's own) and nothing may write to the file until that check has passed.
    bool pagesLeftToCheck() const { return m_pagesLeftToCheck; }

    // Refuses (StoreError::Kind::Damaged) a file whose pages SQLite finds damaged.
    static void checkPages(const SqliteDatabase& db, const QString& path);

    // Refuses (StoreError::Kind::ReadOnly) a store this user could not save to: a read-only
    // file or journal, or a folder where the journal cannot be made. Opening such a store would
    // only fail at its first save, leaving journals behind.
    static void checkWritable(const QString& path, bool creating);

private:
    // Leaves m_db reading what SQLite would read once the file opens: the file as it lies, or
    // with the journal beside it replayed when that journal is the file's own.
    void openReadOnly(const QString& path, const StoreHeader& header);
    void inspect(const QString& path, const Schema& schema, const Migrations& migrations, bool wal,
                 Pages pages);

    // A private copy, when the journal beside the file must be replayed before it can be read.
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    std::unique_ptr<SqliteDatabase> m_db;
    qint64 m_version = 0;
    bool m_pagesLeftToCheck = false;
    // The write-ahead journal beside the file is another store's: the file is read without it,
    // and it is moved aside once the file is accepted.
    bool m_foreignJournal = false;
    // The write-ahead journal beside the file is read with it.
    bool m_replaysJournal = false;
};

} // namespace cv::model
