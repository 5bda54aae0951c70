#pragma once

// Counts, on one SQLite connection while the counter lives, the runs of the statements that
// begin with each of the given texts: "UPDATE \"comic\"" counts the comic rows a save writes one
// by one, "-- TRIGGER comic_search_au" the changed rows a trigger noted.

#include <QByteArray>
#include <QList>

#include <sqlite3.h>

namespace cv::test
{

class WriteCounter
{
public:
    WriteCounter(sqlite3* db, QList<QByteArray> prefixes)
        : m_db(db)
        , m_prefixes(std::move(prefixes))
        , m_runs(m_prefixes.size(), 0)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &WriteCounter::traced, this);
    }
    ~WriteCounter() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    WriteCounter(const WriteCounter&) = delete;
    WriteCounter& operator=(const WriteCounter&) = delete;

    int runs(const QByteArray& prefix) const
    {
        const qsizetype at = m_prefixes.indexOf(prefix);
        return at < 0 ? -1 : m_runs.at(at);
    }

private:
    // A trigger's statements are reported with the text "-- TRIGGER <name>", the others with
    // their own text.
    static int traced(unsigned, void* self, void* statement, void* text)
    {
        auto* counter = static_cast<WriteCounter*>(self);
        const QByteArray reported(static_cast<const char*>(text));
        const QByteArray sql = reported.startsWith("--")
                                   ? reported
                                   : QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
        for (qsizetype i = 0; i < counter->m_prefixes.size(); ++i) {
            if (sql.trimmed().startsWith(counter->m_prefixes.at(i)))
                ++counter->m_runs[i];
        }
        return 0;
    }

    sqlite3* m_db;
    QList<QByteArray> m_prefixes;
    QList<int> m_runs;
};

} // namespace cv::test
