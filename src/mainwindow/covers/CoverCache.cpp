#include "mainwindow/covers/CoverCache.h"

#include "foundation/ProductNames.h"
#include "mainwindow/covers/CoverThumbnailStore.h"

#include <QLinearGradient>
#include <QPainter>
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
    const QString suffix = QLatin1Char(':') + path;
    const QList<QString> keys = m_memory.keys();
    for (const QString& key : keys) {
        if (key.endsWith(suffix))
            m_memory.remove(key);
    }
    m_failed.removeIf([&suffix](const QString& key) { return key.endsWith(suffix); });
    // A load under way may have read the old file: read it again for the waiting views.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it.key().endsWith(suffix)) {
            it->unwanted->store(true);
            startLoad(it.key(), *it);
        }
    }
}

void CoverCache::startLoad(const QString& key, Pending& pending)
{
    pending.job = ++m_nextJob;
    pending.unwanted = std::make_shared<std::atomic_bool>(false);
    m_pool.start([this, key, job = pending.job, path = pending.path, size = pending.size,
                  unwanted = pending.unwanted, store = m_store, limits = m_limits] {
        Result result;
        if (unwanted->load()) {
            result.skipped = true;
        } else {
            const QString thumbnail = store->thumbnailPath(path, size);
            result.image = store->read(thumbnail, size);
            result.fromDisk = !result.image.isNull();
            if (!result.fromDisk) {
                result.image = decodeCover(path, size, limits);
                store->write(thumbnail, result.image);
            }
        }
        QMetaObject::invokeMethod(
            this,
            [this, key, job, result = std::move(result)]() mutable {
                finish(key, job, std::move(result));
            },
            Qt::QueuedConnection);
    });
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
