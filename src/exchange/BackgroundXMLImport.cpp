/*
 * Runs an XML import as a job on a worker thread and brings its progress and result back to the
 * thread of this object. start() hands the job copies of its settings and a shared outcome. The
 * importer fills that outcome, and the worker's done signal then passes it on through finished().
 */
#include "exchange/BackgroundXMLImport.h"

#include "exchange/ProgressThrottle.h"

namespace cv::exchange
{

BackgroundXMLImport::BackgroundXMLImport(model::Context& main,
                                         const CBApplicationDelegate& registry, QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_worker(main)
{
    connect(&m_worker, &ExchangeWorker::done, this, [this] {
        // The copy keeps the reported result intact if a slot of finished() starts another import,
        // which replaces m_outcome.
        const XMLImportOutcome outcome = m_outcome ? *m_outcome : XMLImportOutcome{};
        emit finished(outcome);
    });
}

BackgroundXMLImport::~BackgroundXMLImport()
{
    // Stopped here, while the members and signals the job reaches through its captured pointer
    // still exist.
    m_worker.stop();
}

bool BackgroundXMLImport::start(const QString& file, const QString& coverFolder)
{
    if (isRunning())
        return false;
    auto outcome = std::make_shared<XMLImportOutcome>();
    m_outcome = outcome;
    // The chunk size is copied, so a later setChunkBytes() affects the next import only. The
    // registry is held by reference and must outlive the job.
    return m_worker.start([this, file, coverFolder, outcome, chunk = m_chunkBytes,
                           &registry = m_registry](model::Context& context, CancelRelay& cancel) {
        CBXMLImport importer(context, registry);
        importer.setChunkBytes(chunk);
        // This thread loads and saves; the file is parsed meanwhile on one more.
        importer.setReadAhead(true);
        ProgressThrottle throttle([this](const ProgressThrottle::Report& report) {
            // Posted to this object's thread: the importer lives on the worker's.
            m_worker.post([this, report] {
                emit progress(report.percent, report.message, report.indeterminate);
            });
        });
        connect(&importer, &CBXMLImport::progress,
                [&throttle](double percent, const QString& message, bool indeterminate) {
                    throttle.report({percent, message, indeterminate});
                });
        connect(&importer, &CBXMLImport::finished,
                [outcome](const XMLImportOutcome& ended) { *outcome = ended; });
        importer.start(file, coverFolder);
        cancel.setStop([&importer] { importer.cancel(); });
        importer.runToEnd();
        // The stop function refers to the importer, a local of this job, so it is taken back
        // before the importer is destroyed.
        cancel.setStop({});
        throttle.flush();
    });
}

} // namespace cv::exchange

#include "moc_BackgroundXMLImport.cpp"
