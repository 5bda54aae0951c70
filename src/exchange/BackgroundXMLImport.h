#pragma once

#include "exchange/CBXMLImport.h"
#include "exchange/ExchangeWorker.h"

#include <QObject>
#include <QString>

#include <memory>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{
class Context;
}

namespace cv::exchange
{

// The XML import on an ExchangeWorker: its own context reads and saves the items (in batches,
// and always before an error or a cancel is reported), the main context hears of each save as
// of any other context's, and the main thread only shows the progress and the end.
class BackgroundXMLImport final : public QObject
{
    Q_OBJECT
public:
    BackgroundXMLImport(model::Context& main, const CBApplicationDelegate& registry,
                        QObject* parent = nullptr);
    // Stops a running job and waits for it, without reporting its end: the worker may not
    // signal an object that is going.
    ~BackgroundXMLImport() override;

    // False while an import is running.
    bool start(const QString& file, const QString& coverFolder);
    void cancel() { m_worker.cancel(); }
    bool isRunning() const { return m_worker.isRunning(); }
    // Blocks until the import ended and has been reported.
    void wait() { m_worker.wait(); }
    // The bytes read per parser call (tests).
    void setChunkBytes(qint64 bytes) { m_chunkBytes = bytes; }

signals:
    void progress(double percent, const QString& message, bool indeterminate);
    void finished(const cv::exchange::XMLImportOutcome& outcome);

private:
    const CBApplicationDelegate& m_registry;
    ExchangeWorker m_worker;
    std::shared_ptr<XMLImportOutcome> m_outcome;
    qint64 m_chunkBytes = CBXMLImport::kChunkBytes;
};

} // namespace cv::exchange
