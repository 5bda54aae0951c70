#include "model/store/SaveSizedCache.h"

#include "model/store/SqliteDatabase.h"

#include <QString>

#include <algorithm>
#include <exception>

namespace cv::model
{

namespace
{

// Enough for the rows and indexes a save over every comic of a collection of 100,000 and more
// touches; beyond it a save writes pages out in mid-save as before.
constexpr qint64 kLargestCacheBytes = qint64(256) << 20;

// The bytes a cache_size setting allows: negative values are KiB, positive ones pages.
qint64 cacheBytes(qint64 setting, qint64 pageSize)
{
    return setting < 0 ? -setting * 1024 : setting * pageSize;
}

void setCacheSize(SqliteDatabase& db, qint64 setting)
{
    db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(setting).toLatin1().constData());
}

} // namespace

SaveSizedCache::SaveSizedCache(SqliteDatabase& db)
    : m_db(db)
{
    try {
        const qint64 pageSize = db.scalar("PRAGMA page_size");
        const qint64 setting = db.scalar("PRAGMA cache_size");
        // With room for the pages the save adds: rewritten texts longer than before.
        const qint64 pages = db.scalar("PRAGMA page_count");
        const qint64 wanted = std::min((pages + pages / 4) * pageSize, kLargestCacheBytes);
        // A store that fits as it is keeps its cache: nothing to free afterwards.
        if (pageSize <= 0 || wanted <= cacheBytes(setting, pageSize))
            return;
        setCacheSize(db, -(wanted / 1024));
        m_kept = setting;
    } catch (const std::exception&) {
        // The save goes on with the cache as it is: slower, nothing lost.
    }
}

SaveSizedCache::~SaveSizedCache()
{
    if (m_kept == 0)
        return;
    try {
        // Down to its own size, the cache frees the pages past it at once, for the program's
        // other uses. They are not handed back to the system: that walked the whole heap and
        // took a tenth of a save over every comic, and the next large save takes them again.
        setCacheSize(m_db, m_kept);
    } catch (const std::exception&) {
        // The connection keeps the larger bound: more memory, nothing lost.
    }
}

} // namespace cv::model
