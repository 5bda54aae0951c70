#pragma once

// Counts the SELECT statements one SQLite connection runs while the counter lives: a step that
// reads its rows in batches runs a few whatever the number of rows, one that reads row by row
// runs one or more per row.

#include <QByteArray>

#include <sqlite3.h>

namespace cv::test
{

class SelectCounter
{
public:
    explicit SelectCounter(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &SelectCounter::traced, this);
    }
    ~SelectCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    SelectCounter(const SelectCounter&) = delete;
    SelectCounter& operator=(const SelectCounter&) = delete;

    int selects() const { return m_selects; }

private:
    static int traced(unsigned, void* self, void* statement, void*)
    {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && QByteArray(sql).trimmed().toUpper().startsWith("SELECT"))
            ++static_cast<SelectCounter*>(self)->m_selects;
        return 0;
    }

    sqlite3* m_db;
    int m_selects = 0;
};

} // namespace cv::test
