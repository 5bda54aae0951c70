#pragma once

#include "exchange/ExchangeWorker.h"
#include "exchange/ExportJob.h"
#include "model/core/Object.h"
#include "model/core/ObjectId.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace cv::model
{
class Context;
}

namespace cv::exchange
{

// An export engine (CBXMLExport, CBTxtExport) run on an ExchangeWorker: the items of the main
// context are handed over by id and read again by the worker's own context, so the main thread
// only hears the progress and the end. The items must be saved: an unsaved one has no row the
// worker could read and is left out.
class BackgroundExport final : public QObject
{
    Q_OBJECT
public:
    // Starts the engine (made on the worker thread) on the items as the worker's context reads
    // them, in the same order.
    template <class Engine>
    using Begin = std::function<void(Engine&, model::Context&, std::vector<model::Object*>)>;

    explicit BackgroundExport(model::Context& main, QObject* parent = nullptr);
    // Stops a running job and waits for it, without reporting its end: the worker may not
    // signal an object that is going.
    ~BackgroundExport() override;

    template <class Engine>
    bool start(const std::vector<model::Object*>& items, Begin<Engine> begin);
    void cancel() { m_worker.cancel(); }
    bool isRunning() const { return m_worker.isRunning(); }
    // Blocks until the export ended and has been reported.
    void wait() { m_worker.wait(); }

    // The objects of `ids` in `context`, in their order; ids without a row are left out.
    static std::vector<model::Object*> resolve(model::Context& context,
                                               const std::vector<model::ObjectId>& ids);

signals:
    void progress(double percent, const QString& message);
    void finished(const cv::exchange::ExportOutcome& outcome);

private:
    ExchangeWorker m_worker;
    std::shared_ptr<ExportOutcome> m_outcome;
};

template <class Engine>
bool BackgroundExport::start(const std::vector<model::Object*>& items, Begin<Engine> begin)
{
    if (isRunning())
        return false;
    std::vector<model::ObjectId> ids;
    ids.reserve(items.size());
    for (const model::Object* item : items)
        ids.push_back(item->objectID());
    auto outcome = std::make_shared<ExportOutcome>();
    m_outcome = outcome;
    return m_worker.start([this, ids = std::move(ids), begin = std::move(begin),
                           outcome](model::Context& context, CancelRelay& cancel) {
        Engine engine;
        // Posted to this object's thread: the engine lives on the worker's.
        connect(&engine, &Engine::progress, [this](double percent, const QString& message) {
            m_worker.post([this, percent, message] { emit progress(percent, message); });
        });
        connect(&engine, &Engine::finished,
                [outcome](const ExportOutcome& ended) { *outcome = ended; });
        begin(engine, context, resolve(context, ids));
        cancel.setStop([&engine] { engine.cancel(); });
        engine.runToEnd();
        cancel.setStop({});
    });
}

} // namespace cv::exchange
