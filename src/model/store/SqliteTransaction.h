#pragma once

namespace cv::model
{

class SqliteDatabase;

// Rolls back unless committed: an exception between begin and commit leaves the file as it was.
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
    bool m_open = true;
};

} // namespace cv::model
