#include "exchange/XMLReadAhead.h"

#include <QFile>

namespace cv::exchange
{

void ParsedItemQueue::reset()
{
    const std::lock_guard lock(m_mutex);
    m_ready.clear();
    m_ended = false;
    m_stopped = false;
    m_error.clear();
}

bool ParsedItemQueue::push(Batch batch)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stopped || m_ready.size() < kMaxBatches; });
    if (m_stopped)
        return false;
    m_ready.push_back(std::move(batch));
    m_changed.notify_all();
    return true;
}

void ParsedItemQueue::end(const QString& error)
{
    const std::lock_guard lock(m_mutex);
    m_ended = true;
    if (!m_stopped)
        m_error = error;
    m_changed.notify_all();
}

bool ParsedItemQueue::next(Batch& batch)
{
    Batch taken;
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stopped || m_ended || !m_ready.empty(); });
        if (m_stopped || m_ready.empty())
            return false;
        taken = std::move(m_ready.front());
        m_ready.pop_front();
        m_changed.notify_all();
    }
    // The caller's previous batch is freed here, outside the lock.
    batch = std::move(taken);
    return true;
}

void ParsedItemQueue::stop()
{
    // What nobody will load now is freed at once, outside the lock.
    std::deque<Batch> dropped;
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        dropped.swap(m_ready);
        m_changed.notify_all();
    }
}

QString ParsedItemQueue::error() const
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

XMLReadAhead::XMLReadAhead(QFile& file, qint64 chunkBytes, ParsedItemQueue& queue,
                           const QString& baseTag, QList<QByteArray> around,
                           XMLItemCollector::CoverPathMapper coverPaths)
    : m_file(file)
    , m_queue(queue)
    , m_thread(
          [this, chunkBytes, baseTag, around = std::move(around),
           coverPaths = std::move(coverPaths)] { run(chunkBytes, baseTag, around, coverPaths); })
{
}

XMLReadAhead::~XMLReadAhead()
{
    m_queue.stop();
    m_thread.join();
}

void XMLReadAhead::run(qint64 chunkBytes, const QString& baseTag, const QList<QByteArray>& around,
                       const XMLItemCollector::CoverPathMapper& coverPaths)
{
    ParsedItemQueue::Batch batch;
    batch.reserve(kItemsPerBatch);
    bool stopped = false;
    XMLItemCollector* reader = nullptr;
    XMLItemCollector collector(
        baseTag, around,
        [&](XmlParseResult& item) {
            batch.push_back(std::move(item));
            if (batch.size() < kItemsPerBatch)
                return true;
            stopped = !m_queue.push(std::move(batch));
            batch = ParsedItemQueue::Batch();
            batch.reserve(kItemsPerBatch);
            // The next documents take their names from a new dictionary: the loader frees those
            // handed over meanwhile, which reads theirs.
            reader->startNewBatch();
            return !stopped;
        },
        coverPaths);
    reader = &collector;

    QByteArray buffer(chunkBytes, Qt::Uninitialized);
    while (!stopped && !collector.failed()) {
        const qint64 read = m_file.read(buffer.data(), buffer.size());
        if (read <= 0) {
            // The end of the file, or a read error: the parser says whether the document is
            // complete.
            collector.parseEnd();
            break;
        }
        collector.parseData(QByteArrayView(buffer.constData(), read));
    }
    // The items read before an error are whole: they are loaded as the serial import would.
    if (!stopped && !batch.empty())
        stopped = !m_queue.push(std::move(batch));
    m_queue.end(!stopped && collector.failed() ? collector.errorMessage() : QString());
}

} // namespace cv::exchange
