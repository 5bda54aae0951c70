#include "exchange/BackgroundExport.h"

#include "model/store/Context.h"

#include <QHash>

namespace cv::exchange
{

namespace
{

// Past this many items one fetch of the whole entity costs less than a query per item.
constexpr std::size_t kFetchAllFrom = 64;

} // namespace

BackgroundExport::BackgroundExport(model::Context& main, QObject* parent)
    : QObject(parent)
    , m_worker(main)
{
    connect(&m_worker, &ExchangeWorker::done, this, [this] {
        const ExportOutcome outcome = m_outcome ? *m_outcome : ExportOutcome{};
        emit finished(outcome);
    });
}

BackgroundExport::~BackgroundExport()
{
    m_worker.stop();
}

std::vector<model::Object*> BackgroundExport::resolve(model::Context& context,
                                                      const std::vector<model::ObjectId>& ids)
{
    // One read transaction for the whole lookup, as for each later turn of the export.
    const model::Context::ReadScope reading(context);
    QHash<model::ObjectId, model::Object*> fetched;
    if (ids.size() >= kFetchAllFrom) {
        QSet<QString> entities;
        for (const model::ObjectId& id : ids)
            entities.insert(id.entity);
        for (const QString& entity : entities)
            for (model::Object* object : context.fetch({entity}).objects)
                fetched.insert(object->objectID(), object);
    }
    std::vector<model::Object*> objects;
    objects.reserve(ids.size());
    for (const model::ObjectId& id : ids) {
        model::Object* object = fetched.value(id);
        if (!object && !id.isTemporary())
            object = context.objectWithID(id);
        if (object)
            objects.push_back(object);
    }
    return objects;
}

} // namespace cv::exchange

#include "moc_BackgroundExport.cpp"
