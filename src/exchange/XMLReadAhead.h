#pragma once

#include "exchange/XMLItemReaders.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QFile;

namespace cv::exchange
{

// The item documents the reader built, in file order, waiting for the thread that loads them.
// Bounded: the reader waits while it is full, so a long file never costs more memory than a few
// batches of items. Thread-safe; one reader and one loader at a time.
class ParsedItemQueue
{
public:
    using Batch = std::vector<XmlParseResult>;

    static constexpr std::size_t kMaxBatches = 4;

    // Empties the queue for a new run (the reader of the previous one has ended).
    void reset();
    // The reader's side: false (and the batch dropped) once the queue was stopped.
    bool push(Batch batch);
    // The file was read to its end, or up to `error`: no further batch comes.
    void end(const QString& error);
    // The loader's side: waits for the next batch; false when none is left (the reader ended and
    // all was taken, or the queue was stopped).
    bool next(Batch& batch);
    // Any thread: both sides stop waiting, and nothing more is handed over.
    void stop();
    // The reader's error once it ended; empty after a complete file or a stop.
    QString error() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_ready;
    bool m_ended = false;
    bool m_stopped = false;
    QString m_error;
};

// The second pass of the XML import on a thread of its own: reads the file in chunks and builds
// the item documents ahead of their loading, so that the next items are parsed while those read
// before are loaded and saved. Each batch of documents uses a dictionary of names of its own,
// which the reader no longer touches once the batch is handed over: the loader frees the
// documents on its thread while the reader goes on.
class XMLReadAhead
{
public:
    static constexpr std::size_t kItemsPerBatch = 100;

    // `file` is open at its start; it is read on the reader's thread until this object is gone.
    XMLReadAhead(QFile& file, qint64 chunkBytes, ParsedItemQueue& queue, const QString& baseTag,
                 QList<QByteArray> around, XMLItemCollector::CoverPathMapper coverPaths);
    // Stops the reader and waits for it.
    ~XMLReadAhead();
    XMLReadAhead(const XMLReadAhead&) = delete;
    XMLReadAhead& operator=(const XMLReadAhead&) = delete;

private:
    void run(qint64 chunkBytes, const QString& baseTag, const QList<QByteArray>& around,
             const XMLItemCollector::CoverPathMapper& coverPaths);

    QFile& m_file;
    ParsedItemQueue& m_queue;
    std::thread m_thread; // last: started once the members above are set
};

} // namespace cv::exchange
