#include "model/store/SqliteTransaction.h"

#include "model/store/SqliteDatabase.h"

namespace cv::model
{

SqliteTransaction::SqliteTransaction(SqliteDatabase& db, bool immediate)
    : m_db(db)
{
    // IMMEDIATE takes the write lock up front, so a save never fails half-way on a lock upgrade.
    m_db.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::~SqliteTransaction()
{
    if (m_open) {
        try {
            m_db.exec("ROLLBACK");
        } catch (...) {
            // A failed rollback leaves SQLite to roll back when the connection closes.
        }
    }
}

void SqliteTransaction::commit()
{
    m_db.exec("COMMIT");
    m_open = false;
}

} // namespace cv::model
