#pragma once

#include "mainwindow/covers/CoverCache.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace cv
{

// The covers one view has asked the cache for, by row. Painting a row looks its cover up and,
// on a miss, asks for it once; when the row shows another file by the next paint, the old
// request is dropped. The view drops the requests of rows it has scrolled away from, so that
// flinging through thousands of rows decodes only where it stops. Lives on the GUI thread.
class CoverRequests
{
public:
    struct Cover {
        QPixmap pixmap;
        // False while the placeholder stands in: loading, failed, or no file at all.
        bool ready = false;
    };

    CoverRequests() = default;
    CoverRequests(const CoverRequests&) = delete;
    CoverRequests& operator=(const CoverRequests&) = delete;
    ~CoverRequests() { dropAll(); }

    // Not owned; the requests of the previous cache are dropped.
    void setCache(CoverCache* cache);
    CoverCache* cache() const { return m_cache; }

    // The cover of `path` scaled to fit `size` (device pixels) for `row`, or the placeholder of
    // that size while it loads. An empty path and a file that failed get the placeholder only.
    Cover cover(int row, const QString& path, const QSize& size);

    // While held, covers in memory are answered but nothing new is asked for: a view holds its
    // requests while it is being flung, and repaints once it comes to rest.
    void setHeld(bool held) { m_held = held; }
    bool isHeld() const { return m_held; }

    // Drops the requests of the rows for which `keep` answers false.
    void dropUnless(const std::function<bool(int row)>& keep);
    void dropAll();

    // The row waiting for `ticket`, which is then answered; nothing for a ticket not ours.
    std::optional<int> take(CoverCache::Ticket ticket);

    qsizetype pending() const { return m_requests.size(); }
    QList<int> pendingRows() const { return m_requests.keys(); }

private:
    struct Request {
        CoverCache::Ticket ticket;
        QString path;
        QSize size;
    };

    QPointer<CoverCache> m_cache;
    QHash<int, Request> m_requests;
    bool m_held = false;
};

} // namespace cv
