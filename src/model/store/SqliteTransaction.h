#pragma once

namespace cv::model
{

class SqliteDatabase;

// Rolls back unless committed: an exception between begin and commit leaves the file as it was.
// A write (immediate) transaction also writes the file's header page with its commit, so that a
// write-ahead journal shows in every round which store it was written for (JournalOwnerMark).
class SqliteTransaction
{
public:
    explicit SqliteTransaction(SqliteDatabase& db, bool immediate = true);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

private:
    SqliteDatabase& m_db;
    bool m_writes;
    bool m_open = true;
};

} // namespace cv::model
