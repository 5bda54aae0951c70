#pragma once

#include "mainwindow/covers/CoverDecoder.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace cv
{

class CoverThumbnailStore;

// Covers for the cover views, scaled to the cell they are drawn in. Files are decoded on a small
// worker pool (or read back from the thumbnails on disk); the pixmaps are made on the GUI thread
// and kept in a memory cache that forgets the least recently used first. A view asks `cached()`
// while painting, draws `placeholder()` on a miss, and `request()`s the cover; `coverReady` then
// says when to repaint. A view drops the tickets of cells it no longer shows, so covers that were
// scrolled past before their turn are never decoded and no reply reaches a cell that by then
// shows another item. Lives and is used on the GUI thread.
class CoverCache : public QObject
{
    Q_OBJECT

public:
    using Ticket = quint64;

    struct Stats {
        qint64 memoryHits = 0;
        qint64 memoryMisses = 0;
        qint64 diskHits = 0;
        qint64 decodes = 0;
        qint64 failures = 0;
        // Requests dropped by their views, and loads skipped because nobody wanted them any more.
        qint64 dropped = 0;
        qint64 skipped = 0;
    };

    static constexpr qint64 kDefaultMemoryBudget = 96LL * 1024 * 1024;

    // `thumbnailFolder` holds the scaled covers between runs (none when empty). `workers` bounds
    // the decodes that run at once, and with them the memory they take (0: a share of the cores).
    explicit CoverCache(const QString& thumbnailFolder,
                        qint64 memoryBudgetBytes = kDefaultMemoryBudget, int workers = 0,
                        QObject* parent = nullptr);
    ~CoverCache() override;

    // The user's cache folder for scaled covers.
    static QString defaultThumbnailFolder();

    void setDecodeLimits(const CoverDecodeLimits& limits) { m_limits = limits; }

    // The cover of the file at `path` scaled to fit `size`, when it is in memory.
    std::optional<QPixmap> cached(const QString& path, const QSize& size);

    // Whether the file could not be shown as a cover; it keeps the placeholder.
    bool hasFailed(const QString& path, const QSize& size) const;

    // Starts loading the cover, or joins a load already under way. Answers the ticket that
    // `coverReady` or `coverFailed` will carry.
    Ticket request(const QString& path, const QSize& size);

    // The view no longer wants the reply to `ticket`. A load nobody wants is skipped when it has
    // not started yet.
    void drop(Ticket ticket);

    // Forgets everything known about the file (its cover was replaced).
    void invalidate(const QString& path);

    // What stands in for a cover that is loading or could not be read.
    QPixmap placeholder(const QSize& size);

    const Stats& stats() const { return m_stats; }

signals:
    void coverReady(cv::CoverCache::Ticket ticket, const QString& path, const QSize& size);
    void coverFailed(cv::CoverCache::Ticket ticket, const QString& path, const QSize& size);

private:
    struct Pending {
        QString path;
        QSize size;
        quint64 job = 0;
        std::shared_ptr<std::atomic_bool> unwanted;
        QList<Ticket> tickets;
    };
    struct Result {
        QImage image;
        bool skipped = false;
        bool fromDisk = false;
    };
    struct Reply {
        QString key;
        quint64 job = 0;
        Result result;
    };
    class LoadJob;

    static QString keyOf(const QString& path, const QSize& size);
    void startLoad(const QString& key, Pending& pending);
    // Worker side: hands a finished load to the GUI thread.
    void post(Reply reply);
    Q_INVOKABLE void takeReplies();
    void finish(const QString& key, quint64 job, Result result);
    void deliver(const Pending& pending, const QString& key, QImage image);

    std::shared_ptr<const CoverThumbnailStore> m_store;
    CoverDecodeLimits m_limits;
    QCache<QString, QPixmap> m_memory; // cost in KiB
    QSet<QString> m_failed;
    QHash<QString, Pending> m_pending;
    QHash<Ticket, QString> m_ticketKeys;
    QHash<quint64, QPixmap> m_placeholders;
    Ticket m_nextTicket = 0;
    quint64 m_nextJob = 0;
    Stats m_stats;
    // Finished loads on their way from the workers to the GUI thread.
    std::mutex m_repliesMutex;
    std::vector<Reply> m_replies;
    bool m_takeRepliesPosted = false; // guarded by m_repliesMutex
    // Last member: destroyed (and waited for) first, while the rest is still intact.
    QThreadPool m_pool;
};

} // namespace cv
