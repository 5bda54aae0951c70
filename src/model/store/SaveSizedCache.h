#pragma once

#include <QtGlobal>

namespace cv::model
{

class SqliteDatabase;

// While it lives, a connection's page cache may grow to hold the whole store, up to a bound, and
// afterwards goes back to its own size, freeing the pages it grew by.
//
// A save over every comic of a large collection reads each changed row for its hooks (the long
// texts of the search text), reads it again to write it, and dirties every page of the comic
// table. Past the connection's usual cache (a 100,000-comic table is larger than it), the hooks'
// last reads pushed out their first ones, so the write read those pages from the file again;
// and the changed pages that no longer fitted were written to the journal in mid-save, and all
// of them read back at the commit to sum them up. Held for one save only, the pages are freed
// when it ends, for the program's other uses.
class SaveSizedCache
{
public:
    explicit SaveSizedCache(SqliteDatabase& db);
    ~SaveSizedCache();
    SaveSizedCache(const SaveSizedCache&) = delete;
    SaveSizedCache& operator=(const SaveSizedCache&) = delete;

private:
    SqliteDatabase& m_db;
    qint64 m_kept = 0; // the cache_size to go back to; 0 when left alone
};

} // namespace cv::model
