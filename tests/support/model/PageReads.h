#pragma once

// Counts the pages each statement of one SQLite connection had to read from the file (those its
// page cache did not hold) while the counter lives: a statement that reads rows another one brought
// in just before reads none.

#include <QByteArray>

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace cv::test
{

class PageReads
{
public:
    explicit PageReads(sqlite3* db)
        : m_db(db)
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &PageReads::traced, this);
    }
    ~PageReads() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    PageReads(const PageReads&) = delete;
    PageReads& operator=(const PageReads&) = delete;

    // The pages the statements `counts` names read from the file, their triggers' reads
    // included; `counts` is shown each statement's text, trimmed.
    int pages(const std::function<bool(const QByteArray& sql)>& counts) const
    {
        int pages = 0;
        for (const auto& [sql, read] : m_read)
            pages += counts(sql) ? read : 0;
        return pages;
    }

private:
    int misses() const
    {
        int current = 0;
        int highest = 0;
        sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &current, &highest, 0);
        return current;
    }
    static int traced(unsigned type, void* self, void* statement, void* detail)
    {
        auto* counter = static_cast<PageReads*>(self);
        auto* prepared = static_cast<sqlite3_stmt*>(statement);
        if (type == SQLITE_TRACE_STMT) {
            // A trigger's program starts inside its statement, which counts its reads already.
            const char* text = static_cast<const char*>(detail);
            if (!text || QByteArray(text).startsWith("--"))
                return 0;
            counter->m_startedAt.insert_or_assign(prepared, counter->misses());
            return 0;
        }
        const auto started = counter->m_startedAt.find(prepared);
        if (started == counter->m_startedAt.end())
            return 0;
        const int before = started->second;
        counter->m_startedAt.erase(started);
        const char* sql = sqlite3_sql(prepared);
        counter->m_read.emplace_back(QByteArray(sql ? sql : "").trimmed(),
                                     counter->misses() - before);
        return 0;
    }

    sqlite3* m_db;
    std::unordered_map<sqlite3_stmt*, int> m_startedAt;
    std::vector<std::pair<QByteArray, int>> m_read; // each statement run, and its pages read
};

} // namespace cv::test
