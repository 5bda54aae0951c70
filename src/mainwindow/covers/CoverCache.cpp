#include "mainwindow/covers/CoverCache.h"

#include "foundation/ProductNames.h"
#include "mainwindow/covers/CoverThumbnailStore.h"
#include "mainwindow/covers/ThreadHandoff.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRunnable>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <utility>

namespace cv
{

namespace
{

int defaultWorkers()
{
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

int costInKiB(const QPixmap& pixmap)
{
    const qint64 bytes = qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8;
    return int(std::max<qint64>(1, bytes / 1024));
}

quint64 sizeKey(const QSize& size)
{
    return (quint64(quint32(size.width())) << 32) | quint32(size.height());
}

} // namespace

CoverCache::CoverCache(const QString& thumbnailFolder, qint64 memoryBudgetBytes, int workers,
                       QObject* parent)
    : QObject(parent)
    , m_store(std::make_shared<const CoverThumbnailStore>(thumbnailFolder))
    , m_memory(int(std::clamp<qint64>(memoryBudgetBytes / 1024, 1, INT_MAX)))
{
    m_pool.setMaxThreadCount(workers > 0 ? workers : defaultWorkers());
}

CoverCache::~CoverCache()
{
    // Loads that have not started are not needed; running ones post to this object, whose
    // queued events die with it.
    m_pool.clear();
    m_pool.waitForDone();
    // Replies that came too late die here, under their lock like every other use of them.
    const std::lock_guard lock(m_repliesMutex);
    m_replies.clear();
}

QString CoverCache::defaultThumbnailFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return {};
    return cache + QLatin1Char('/') + ProductNames::applicationLongName() +
           QStringLiteral("/covers");
}

QString CoverCache::keyOf(const QString& path, const QSize& size)
{
    return QStringLiteral("%1x%2:").arg(size.width()).arg(size.height()) + path;
}

std::optional<QPixmap> CoverCache::cached(const QString& path, const QSize& size)
{
    if (const QPixmap* pixmap = m_memory.object(keyOf(path, size))) {
        ++m_stats.memoryHits;
        return *pixmap;
    }
    ++m_stats.memoryMisses;
    return std::nullopt;
}

bool CoverCache::hasFailed(const QString& path, const QSize& size) const
{
    return m_failed.contains(keyOf(path, size));
}

CoverCache::Ticket CoverCache::request(const QString& path, const QSize& size)
{
    const Ticket ticket = ++m_nextTicket;
    const QString key = keyOf(path, size);
    m_ticketKeys.insert(ticket, key);

    auto it = m_pending.find(key);
    if (it == m_pending.end()) {
        it = m_pending.insert(key, Pending{path, size, 0, nullptr, {}});
        startLoad(key, *it);
    } else {
        // Wanted again before the worker looked: it goes ahead. If it already skipped, its
        // reply restarts the load (finish()).
        it->unwanted->store(false);
    }
    it->tickets.append(ticket);
    return ticket;
}

void CoverCache::drop(Ticket ticket)
{
    const QString key = m_ticketKeys.take(ticket);
    if (key.isEmpty())
        return;
    ++m_stats.dropped;
    const auto it = m_pending.find(key);
    if (it == m_pending.end())
        return;
    it->tickets.removeOne(ticket);
    if (it->tickets.isEmpty())
        it->unwanted->store(true);
}

void CoverCache::invalidate(const QString& path)
{
    // Keys are "<width>x<height>:<path>"; the path starts after the first colon.
    const auto isOfPath = [&path](const QString& key) {
        return QStringView(key).sliced(key.indexOf(QLatin1Char(':')) + 1) == path;
    };
    const QList<QString> keys = m_memory.keys();
    for (const QString& key : keys) {
        if (isOfPath(key))
            m_memory.remove(key);
    }
    m_failed.removeIf(isOfPath);
    // A load under way may have read the old file: read it again for the waiting views.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (isOfPath(it.key())) {
            it->unwanted->store(true);
            startLoad(it.key(), *it);
        }
    }
}

// One load: the thumbnail on disk when there is one, else the source file, decoded and then
// stored as a thumbnail. Skipped when no view wants the cover any more by the time it runs.
class CoverCache::LoadJob : public QRunnable
{
public:
    LoadJob(CoverCache& cache, QString key, const Pending& pending, CoverDecodeLimits limits)
        : m_cache(cache)
        , m_key(std::move(key))
        , m_job(pending.job)
        , m_path(pending.path)
        , m_size(pending.size)
        , m_unwanted(pending.unwanted)
        , m_store(cache.m_store)
        , m_limits(limits)
    {
    }

    void run() override
    {
        CV_HANDOFF_RECEIVE(&kJobHandoff);
        Result result;
        if (m_unwanted->load()) {
            result.skipped = true;
        } else {
            const QString thumbnail = m_store->thumbnailPath(m_path, m_size);
            result.image = m_store->read(thumbnail, m_size);
            result.fromDisk = !result.image.isNull();
            if (!result.fromDisk) {
                result.image = decodeCover(m_path, m_size, m_limits);
                m_store->write(thumbnail, result.image);
            }
        }
        m_cache.post({m_key, m_job, std::move(result)});
    }

    // Orders the job's construction on the GUI thread before its run on a worker.
    static const char kJobHandoff;

private:
    CoverCache& m_cache;
    const QString m_key;
    const quint64 m_job;
    const QString m_path;
    const QSize m_size;
    const std::shared_ptr<std::atomic_bool> m_unwanted;
    const std::shared_ptr<const CoverThumbnailStore> m_store;
    const CoverDecodeLimits m_limits;
};

const char CoverCache::LoadJob::kJobHandoff = 0;

void CoverCache::startLoad(const QString& key, Pending& pending)
{
    pending.job = ++m_nextJob;
    pending.unwanted = std::make_shared<std::atomic_bool>(false);
    auto* job = new LoadJob(*this, key, pending, m_limits);
    CV_HANDOFF_SEND(&LoadJob::kJobHandoff);
    m_pool.start(job);
}

void CoverCache::post(Reply reply)
{
    bool postEvent = false;
    {
        const std::lock_guard lock(m_repliesMutex);
        m_replies.push_back(std::move(reply));
        postEvent = !std::exchange(m_takeRepliesPosted, true);
    }
    // One event collects every reply that arrived meanwhile. The cache outlives its workers.
    if (postEvent)
        QMetaObject::invokeMethod(this, "takeReplies", Qt::QueuedConnection);
}

void CoverCache::takeReplies()
{
    std::vector<Reply> replies;
    {
        const std::lock_guard lock(m_repliesMutex);
        replies.swap(m_replies);
        m_takeRepliesPosted = false;
    }
    for (Reply& reply : replies)
        finish(reply.key, reply.job, std::move(reply.result));
}

void CoverCache::finish(const QString& key, quint64 job, Result result)
{
    const auto it = m_pending.find(key);
    if (it == m_pending.end() || it->job != job)
        return; // overtaken by a newer load of the same cover
    if (result.skipped) {
        ++m_stats.skipped;
        if (it->tickets.isEmpty())
            m_pending.erase(it);
        else
            startLoad(key, *it);
        return;
    }
    const Pending pending = *it;
    m_pending.erase(it);
    if (result.fromDisk)
        ++m_stats.diskHits;
    else if (!result.image.isNull())
        ++m_stats.decodes;
    deliver(pending, key, std::move(result.image));
}

void CoverCache::deliver(const Pending& pending, const QString& key, QImage image)
{
    for (const Ticket ticket : pending.tickets)
        m_ticketKeys.remove(ticket);

    if (image.isNull()) {
        ++m_stats.failures;
        m_failed.insert(key);
        for (const Ticket ticket : pending.tickets)
            emit coverFailed(ticket, pending.path, pending.size);
        return;
    }
    // Kept even when every view has dropped it: it is decoded already and may be scrolled back.
    auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
    m_memory.insert(key, pixmap, costInKiB(*pixmap));
    for (const Ticket ticket : pending.tickets)
        emit coverReady(ticket, pending.path, pending.size);
}

QPixmap CoverCache::placeholder(const QSize& size)
{
    const quint64 key = sizeKey(size);
    if (const auto it = m_placeholders.constFind(key); it != m_placeholders.cend())
        return *it;
    // A blank cover in the proportions of a comic, upright in the cell.
    const QSize bounded = size.expandedTo(QSize(8, 8));
    QSize cover = QSize(2, 3).scaled(bounded, Qt::KeepAspectRatio);
    QPixmap pixmap(cover);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRectF frame = QRectF(pixmap.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient fill(frame.topLeft(), frame.bottomRight());
    fill.setColorAt(0, QColor(236, 238, 241));
    fill.setColorAt(1, QColor(206, 211, 218));
    painter.setPen(QColor(160, 168, 178));
    painter.setBrush(fill);
    painter.drawRect(frame);
    // Two faint title bars hint that a cover belongs here.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 150));
    const qreal margin = frame.width() * 0.15;
    painter.drawRect(QRectF(frame.left() + margin, frame.top() + frame.height() * 0.12,
                            frame.width() - 2 * margin, frame.height() * 0.08));
    painter.drawRect(QRectF(frame.left() + margin, frame.top() + frame.height() * 0.24,
                            (frame.width() - 2 * margin) * 0.6, frame.height() * 0.05));
    painter.end();
    m_placeholders.insert(key, pixmap);
    return pixmap;
}

} // namespace cv

#include "moc_CoverCache.cpp"
