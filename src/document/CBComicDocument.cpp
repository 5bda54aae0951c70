/*
 * Repairs a comic database after it has opened. Duplicate series numbers are resolved and saved
 * first; then the base class runs its own steps, which for older databases call back into
 * removeOldUserFields to carry two pick lists over to user-defined fields. The two static helpers
 * change the context they are given and leave saving to the caller.
 */
#include "document/CBComicDocument.h"

#include "document/DocumentMaintenance.h"
#include "model/entities/CBItem.h"
#include "model/entities/UserDefinedFields.h"
#include "model/store/Context.h"

#include <algorithm>

namespace cv::document
{

int CBComicDocument::renumberDuplicateSeries(model::Context& context)
{
    model::FetchRequest request;
    request.entityName = QStringLiteral("Series");
    std::vector<model::CBItem*> series;
    for (model::Object* object : context.fetch(request).objects) {
        if (auto* item = dynamic_cast<model::CBItem*>(object))
            series.push_back(item);
    }
    // Of a run of equal numbers the series stored first keeps it.
    const auto order = [](const model::CBItem* item) {
        // A negative row sorts behind small stored rows: -1 becomes half the largest value plus 1,
        // -2 that plus 2, so among equal numbers the series with the lower stored row comes first.
        const qint64 row = item->objectID().row;
        return std::pair(item->uniqueID(),
                         row < 0 ? std::numeric_limits<qint64>::max() / 2 - row : row);
    };
    std::sort(
        series.begin(), series.end(),
        [&order](const model::CBItem* a, const model::CBItem* b) { return order(a) < order(b); });
    int renumbered = 0;
    qint64 previous = -1;
    // The kept number stays in previous while its duplicates are renumbered, so in 2, 2, 2 both
    // later ones are caught.
    for (model::CBItem* item : series) {
        if (item->uniqueID() != previous) {
            previous = item->uniqueID();
            continue;
        }
        // The store's numbering gives numbers above every one it ever gave, so a renumbered
        // series never takes the number of one made later.
        item->setUniqueID(context.nextUniqueID(*item));
        ++renumbered;
    }
    return renumbered;
}

int CBComicDocument::emptyLookupField(model::Context& context, const QString& entity,
                                      const QString& fieldName, const QString& tableViewTypes)
{
    model::FetchRequest request;
    request.entityName = entity;
    const model::FetchResult values = context.fetch(request);
    if (!values.ok() || values.objects.empty())
        return 0;
    const auto field = model::UserDefinedFields::findByFieldNameAndFieldTypeAndTableTypes(
        model::UserDefinedFields::registryOf(&context), fieldName, 1, tableViewTypes, &context);
    if (!field)
        return 0;
    int moved = 0;
    for (model::Object* value : values.objects) {
        const model::CBItem::PropertyValues properties{
            {QStringLiteral("Delegate.DisplayName"), value->valueForKey(u"DisplayName")},
            {QStringLiteral("FieldMetaKey"), model::Value(field->metaKey)}};
        // When no lookup item comes back, the old value stays and is not counted.
        if (!model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
                QStringLiteral("UserDefinedLookupItem"), properties, context))
            continue;
        context.deleteObject(*value);
        ++moved;
    }
    return moved;
}

void CBComicDocument::performPostLoadingProcessing()
{
    // Saved here because the base class may finish without saving the context.
    if (renumberDuplicateSeries(*context()) > 0)
        saveContext();
    CBDocument::performPostLoadingProcessing();
}

// Runs after the items' own values have been migrated and before the base class saves, so one save
// stores both.
void CBComicDocument::removeOldUserFields(const QVariantMap& fieldNames)
{
    emptyLookupField(*context(), QStringLiteral("UserLookup1"),
                     fieldNames.value(QStringLiteral("142")).toString(), QStringLiteral("1"));
    emptyLookupField(*context(), QStringLiteral("UserLookup2"),
                     fieldNames.value(QStringLiteral("143")).toString(), QStringLiteral("1"));
}

} // namespace cv::document
