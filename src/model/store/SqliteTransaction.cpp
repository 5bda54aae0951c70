#include "model/store/SqliteTransaction.h"

#include "model/store/SqliteDatabase.h"

#include <QByteArray>

namespace cv::model
{

SqliteTransaction::SqliteTransaction(SqliteDatabase& db, bool immediate)
    : m_db(db)
    , m_writes(immediate)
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
    if (m_writes) {
        // Setting the owner number to itself: SQLite writes the header page whenever it is set.
        const QByteArray owner = QByteArray::number(m_db.scalar("PRAGMA application_id"));
        m_db.exec(QByteArray("PRAGMA application_id = " + owner).constData());
    }
    m_db.exec("COMMIT");
    m_open = false;
}

} // namespace cv::model
