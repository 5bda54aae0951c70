#pragma once

// Counts the statements one SQLite connection runs while the counter lives, of those its test
// names: a step that works in batches runs a few whatever the number of rows, one that works row by
// row runs one or more per row.

#include <QByteArray>

#include <functional>

#include <sqlite3.h>

namespace cv::test
{

class StatementCounter
{
public:
    // `counts` is shown each statement's text, trimmed, before it runs.
    StatementCounter(sqlite3* db, std::function<bool(const QByteArray& sql)> counts)
        : m_db(db)
        , m_counts(std::move(counts))
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementCounter::traced, this);
    }
    ~StatementCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementCounter(const StatementCounter&) = delete;
    StatementCounter& operator=(const StatementCounter&) = delete;

    int count() const { return m_count; }

private:
    static int traced(unsigned, void* self, void* statement, void*)
    {
        auto* counter = static_cast<StatementCounter*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && counter->m_counts(QByteArray(sql).trimmed()))
            ++counter->m_count;
        return 0;
    }

    sqlite3* m_db;
    std::function<bool(const QByteArray&)> m_counts;
    int m_count = 0;
};

// The SELECT statements: how many times a step reads.
class SelectCounter : public StatementCounter
{
public:
    explicit SelectCounter(sqlite3* db)
        : StatementCounter(db, [](const QByteArray& sql) { return sql.toUpper().startsWith("SELECT"); })
    {
    }

    int selects() const { return count(); }
};

// Counts the rows the statements of one SQLite connection step to while the counter lives, of
// those its test names: a read that works on the rows it needs steps to those, a whole-table
// read to every row of the table.
class RowCounter
{
public:
    // `counts` is shown each statement's text, trimmed, for each row it steps to.
    RowCounter(sqlite3* db, std::function<bool(const QByteArray& sql)> counts)
        : m_db(db)
        , m_counts(std::move(counts))
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_ROW, &RowCounter::traced, this);
    }
    ~RowCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    RowCounter(const RowCounter&) = delete;
    RowCounter& operator=(const RowCounter&) = delete;

    qint64 rows() const { return m_rows; }

private:
    static int traced(unsigned, void* self, void* statement, void*)
    {
        auto* counter = static_cast<RowCounter*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && counter->m_counts(QByteArray(sql).trimmed()))
            ++counter->m_rows;
        return 0;
    }

    sqlite3* m_db;
    std::function<bool(const QByteArray&)> m_counts;
    qint64 m_rows = 0;
};

} // namespace cv::test
