#include "exchange/BackgroundXMLImport.h"

#include <mutex>

namespace cv::exchange
{

namespace
{

// The newest progress report of the worker, until the main thread takes it.
class LatestProgress
{
public:
    struct Report {
        double percent = 0;
        QString message;
        bool indeterminate = false;
    };

    // True when no report was waiting: the caller posts one delivery for it.
    bool replace(double percent, const QString& message, bool indeterminate)
    {
        const std::lock_guard lock(m_mutex);
        m_report = {percent, message, indeterminate};
        const bool first = !m_waiting;
        m_waiting = true;
        return first;
    }
    Report take()
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = false;
        return m_report;
    }

private:
    std::mutex m_mutex;
    Report m_report;
    bool m_waiting = false;
};

} // namespace

BackgroundXMLImport::BackgroundXMLImport(model::Context& main,
                                         const CBApplicationDelegate& registry, QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_worker(main)
{
    connect(&m_worker, &ExchangeWorker::done, this, [this] {
        const XMLImportOutcome outcome = m_outcome ? *m_outcome : XMLImportOutcome{};
        emit finished(outcome);
    });
}

BackgroundXMLImport::~BackgroundXMLImport()
{
    m_worker.stop();
}

bool BackgroundXMLImport::start(const QString& file, const QString& coverFolder)
{
    if (isRunning())
        return false;
    auto outcome = std::make_shared<XMLImportOutcome>();
    m_outcome = outcome;
    return m_worker.start([this, file, coverFolder, outcome, chunk = m_chunkBytes,
                           &registry = m_registry](model::Context& context, CancelRelay& cancel) {
        CBXMLImport importer(context, registry);
        importer.setChunkBytes(chunk);
        // Posted to this object's thread: the importer lives on the worker's. It reports every
        // item; while a report waits for the main thread, later ones only replace it, so the
        // sheet shows the latest and the main thread is not handed thousands of texts.
        auto latest = std::make_shared<LatestProgress>();
        connect(&importer, &CBXMLImport::progress,
                [this, latest](double percent, const QString& message, bool indeterminate) {
                    if (!latest->replace(percent, message, indeterminate))
                        return;
                    m_worker.post([this, latest] {
                        const LatestProgress::Report report = latest->take();
                        emit progress(report.percent, report.message, report.indeterminate);
                    });
                });
        connect(&importer, &CBXMLImport::finished,
                [outcome](const XMLImportOutcome& ended) { *outcome = ended; });
        importer.start(file, coverFolder);
        cancel.setStop([&importer] { importer.cancel(); });
        importer.runToEnd();
        cancel.setStop({});
    });
}

} // namespace cv::exchange
