/*
 * Fetches all objects of one entity and turns their display names into a sorted list without
 * blanks or repeats. An unregistered entity is turned away before the store is asked.
 */
#include "app/wiring/PickListNames.h"

#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/entities/EntityRegistry.h"
#include "model/store/Context.h"

#include <QCollator>

#include <algorithm>

namespace cv::app
{

QStringList sortedPickListNames(model::Context* context, const QString& entity)
{
    if (!context || !model::entityRegistry().byEntityName(entity))
        return {};
    model::FetchRequest request;
    request.entityName = entity;
    const model::FetchResult result = context->fetch(request);
    QStringList names;
    for (const model::Object* object : result.objects)
        names.append(object->valueForKey(u"DisplayName").toString());
    // A null QString equals an empty one, so both kinds of missing name go.
    names.removeAll(QString());
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // "Box 2" sorts before "Box 10".
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    // Compares exactly, so "Box" and "box" both stay.
    names.removeDuplicates();
    return names;
}

} // namespace cv::app
