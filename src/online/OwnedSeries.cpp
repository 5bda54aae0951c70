/*
 * Fetches the collection's series objects and gathers their online ids in a set, which drops
 * repeats.
 */
#include "online/OwnedSeries.h"

#include "model/core/ObjectContext.h"
#include "model/entities/CBSeries.h"

namespace cv
{

QSet<qint64> ownedSeriesIDs(model::ObjectContext& context)
{
    model::FetchRequest request;
    request.entityName = QStringLiteral("Series");
    QSet<qint64> ids;
    for (model::Object* object : context.fetch(request).objects) {
        // Objects of another class and series without a positive id are passed over.
        if (const auto* series = dynamic_cast<const model::CBSeries*>(object);
            series && series->TavID() > 0)
            ids.insert(series->TavID());
    }
    return ids;
}

} // namespace cv
