/*
 * Ties a view's rows to the tickets of the cover cache, with one remembered request per row.
 * cover() answers with a pixmap or placeholder at once and requests what is missing; take() turns
 * a reply's ticket back into its row and forgets it.
 */
#include "mainwindow/covers/CoverRequests.h"

namespace cv
{

void CoverRequests::setCache(CoverCache* cache)
{
    if (cache == m_cache)
        return;
    // Must come before the switch: tickets mean something only to the cache that issued them, and
    // each cache counts its own from 1.
    dropAll();
    m_cache = cache;
}

CoverRequests::Cover CoverRequests::cover(int row, const QString& path, const QSize& size)
{
    if (!m_cache || size.isEmpty())
        return {};
    if (!path.isEmpty()) {
        if (auto pixmap = m_cache->cached(path, size))
            return {*pixmap, true};
        const auto it = m_requests.constFind(row);
        const bool asked = it != m_requests.cend() && it->path == path && it->size == size;
        // Repeated painting must not ask again for a load under way or a file that failed.
        if (!asked && !m_held && !m_cache->hasFailed(path, size)) {
            // The row shows another file, or the same at another size: the old reply is of no
            // use to it any more.
            if (it != m_requests.cend())
                m_cache->drop(it->ticket);
            m_requests.insert(row, {m_cache->request(path, size), path, size});
        }
    }
    return {m_cache->placeholder(size), false};
}

void CoverRequests::dropUnless(const std::function<bool(int row)>& keep)
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (keep(it.key())) {
            ++it;
            continue;
        }
        if (m_cache)
            m_cache->drop(it->ticket);
        it = m_requests.erase(it);
    }
}

void CoverRequests::dropAll()
{
    dropUnless([](int) { return false; });
}

// Entries are keyed by row, hence the search; a ticket dropped or replaced meanwhile finds no row.
std::optional<int> CoverRequests::take(CoverCache::Ticket ticket)
{
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it) {
        if (it->ticket == ticket) {
            const int row = it.key();
            m_requests.erase(it);
            return row;
        }
    }
    return std::nullopt;
}

} // namespace cv
