#pragma once

// Counts the statements one SQLite connection runs while the counter lives, of those its test
// names: a step that works in batches runs a few whatever the number of rows, one that works row by
// row runs one or more per row.

#include <QByteArray>

#include <functional>

#include <sqlite3.h>

namespace cv::test
{

// Counts the events of one kind (statements begun, rows stepped to) that SQLite traces on one
// connection while the counter lives, of the statements its test names.
class TracedCounter
{
public:
    ~TracedCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    TracedCounter(const TracedCounter&) = delete;
    TracedCounter& operator=(const TracedCounter&) = delete;

protected:
    // `counts` is shown the statement's text, trimmed, at each event.
    TracedCounter(sqlite3* db, unsigned event, std::function<bool(const QByteArray& sql)> counts)
        : m_db(db)
        , m_counts(std::move(counts))
    {
        sqlite3_trace_v2(m_db, event, &TracedCounter::traced, this);
    }

    qint64 events() const { return m_events; }

private:
    static int traced(unsigned, void* self, void* statement, void*)
    {
        auto* counter = static_cast<TracedCounter*>(self);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (sql && counter->m_counts(QByteArray(sql).trimmed()))
            ++counter->m_events;
        return 0;
    }

    sqlite3* m_db;
    std::function<bool(const QByteArray&)> m_counts;
    qint64 m_events = 0;
};

class StatementCounter : public TracedCounter
{
public:
    // `counts` is shown each statement's text, trimmed, before it runs.
    StatementCounter(sqlite3* db, std::function<bool(const QByteArray& sql)> counts)
        : TracedCounter(db, SQLITE_TRACE_STMT, std::move(counts))
    {
    }

    int count() const { return int(events()); }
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
class RowCounter : public TracedCounter
{
public:
    // `counts` is shown each statement's text, trimmed, for each row it steps to.
    RowCounter(sqlite3* db, std::function<bool(const QByteArray& sql)> counts)
        : TracedCounter(db, SQLITE_TRACE_ROW, std::move(counts))
    {
    }

    qint64 rows() const { return events(); }
};

} // namespace cv::test
