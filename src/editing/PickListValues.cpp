/*
 * Finds the entity behind a pick-list key in the metadata, and turns an entity's stored objects
 * into sorted, distinct names.
 */
#include "editing/PickListValues.h"

#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/entities/EntityRegistry.h"
#include "registry/CBApplicationDelegate.h"

#include <QCollator>

#include <algorithm>

namespace cv::PickListValues
{

QString entityForKey(const CBApplicationDelegate& metadata, const QString& className,
                     const QString& transientKey)
{
    return metadata.transientMetadataForObject(className, transientKey).entityName;
}

QStringList displayNames(model::ObjectContext& context, const QString& entity)
{
    if (entity.isEmpty() || !model::entityRegistry().byEntityName(entity))
        return {};
    model::FetchRequest request;
    request.entityName = entity;
    const model::FetchResult result = context.fetch(request);
    QStringList names;
    names.reserve(qsizetype(result.objects.size()));
    for (const model::Object* object : result.objects) {
        // Names of nothing but spaces are dropped; the others keep their spaces, since the trimmed
        // text serves just for the test.
        const QString name = object->valueForKey(u"DisplayName").toString();
        if (!name.trimmed().isEmpty())
            names.append(name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digit runs compare as numbers, so "Part 2" comes before "Part 10".
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    // This comparison is exact, unlike the sort: "Horror" and "horror" both stay.
    names.removeDuplicates();
    return names;
}

} // namespace cv::PickListValues
