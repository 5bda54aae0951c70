/*
 * Looks up, loads and creates user-defined field definitions that live in two places: the registry
 * held in memory and the objects stored in a context. A lookup asks the registry first and fetches
 * only when that has no answer; what it hands out is a definition, not the stored object.
 * Resolving an element read from XML builds on this: its key is tried first, then its label, type
 * and lists, and a new field is created and registered as the last resort.
 */
#include "model/entities/UserDefinedFields.h"

#include "foundation/XmlNode.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBUserDefinedField.h"

namespace cv::model::UserDefinedFields
{

namespace
{

// The request sets no sort order, so "last" means the last in whatever order the fetch returns. A
// failed fetch looks the same to the caller as no match. Only that last object is tried: if it is
// of another class the result is nullptr, even when earlier ones would fit.
CBUserDefinedField* lastStored(ObjectContext& context, const Predicate& predicate)
{
    FetchRequest request;
    request.entityName = kUserDefinedFieldEntity;
    request.predicate = predicate;
    const FetchResult found = context.fetch(request);
    if (!found.ok() || found.objects.empty())
        return nullptr;
    return dynamic_cast<CBUserDefinedField*>(found.objects.back());
}

} // namespace

UserDefinedFieldRegistry* registryOf(const ObjectContext* context)
{
    ModelEnvironment* env = context ? context->environment() : nullptr;
    return env ? env->userDefinedFields() : nullptr;
}

void loadUserDefinedFields(UserDefinedFieldRegistry& registry, ObjectContext& context)
{
    FetchRequest request;
    request.entityName = kUserDefinedFieldEntity;
    const FetchResult found = context.fetch(request);
    UserDefinedFieldRegistry::Definitions definitions;
    if (found.ok()) {
        for (Object* object : found.objects) {
            // Objects of another class are skipped, so the list may be shorter than the fetch
            // result.
            if (auto* field = dynamic_cast<CBUserDefinedField*>(object))
                definitions.push_back(field->definition());
        }
    }
    registry.loadUserDefinedFields(std::move(definitions));
}

CBUserDefinedField* addUserDefinedField(UserDefinedFieldRegistry& registry, const QString& metaKey,
                                        const QString& fieldName, int fieldType,
                                        const QString& tableViewTypes, qint64 fieldIndex,
                                        ObjectContext& context)
{
    // When no object can be created, the registry is left as it was.
    CBUserDefinedField* field = CBUserDefinedField::newUserDefinedField(context);
    if (!field)
        return nullptr;
    field->setFieldIndex(fieldIndex);
    field->setMetaKey(metaKey);
    field->setFieldType(fieldType);
    field->setFieldName(fieldName);
    field->setTableViewTypes(tableViewTypes);
    // Must follow the setters: the definition is read from the object here, and one taken earlier
    // would lack the values set after it.
    registry.addUserDefinedField(field->definition());
    return field;
}

std::optional<UserDefinedFieldDefinition> findByMetaKey(const UserDefinedFieldRegistry* registry,
                                                        const QString& metaKey,
                                                        ObjectContext* context)
{
    if (registry) {
        if (auto field = registry->findUserDefinedFieldByMetaKey(metaKey))
            return field;
    }
    if (!context)
        return std::nullopt;
    const CBUserDefinedField* stored = storedDefinition(*context, metaKey);
    return stored ? std::optional(stored->definition()) : std::nullopt;
}

std::optional<UserDefinedFieldDefinition>
findByFieldNameAndFieldTypeAndTableTypes(const UserDefinedFieldRegistry* registry,
                                         const QString& fieldName, int fieldType,
                                         const QString& tableViewTypes, ObjectContext* context)
{
    if (registry) {
        if (auto field = registry->findUserDefinedFieldByFieldNameAndFieldTypeAndTableTypes(
                fieldName, fieldType, tableViewTypes))
            return field;
    }
    if (!context)
        return std::nullopt;
    // All three must match. The type is compared by its internal text, so the number has to be
    // translated before it can be searched for.
    const Predicate predicate = Predicate::andPredicate(
        {Predicate::equals(u"FieldName", Value(fieldName)),
         Predicate::equals(u"FieldTypeString",
                           Value(UserDefinedFieldTypes::internalTypeString(fieldType))),
         Predicate::equals(u"TableViewTypes", Value(tableViewTypes))});
    const CBUserDefinedField* stored = lastStored(*context, predicate);
    return stored ? std::optional(stored->definition()) : std::nullopt;
}

CBUserDefinedField* storedDefinition(ObjectContext& context, const QString& metaKey)
{
    return lastStored(context, Predicate::equals(u"MetaKey", Value(metaKey)));
}

std::optional<UserDefinedFieldDefinition> findOrCreate(ObjectContext& context,
                                                       const QString& fieldName, int fieldType,
                                                       const QString& tableViewTypes,
                                                       std::optional<qint64> fieldIndex)
{
    UserDefinedFieldRegistry* registry = registryOf(&context);
    if (!registry)
        return std::nullopt;
    // Searching first is what keeps repeated calls from piling up equal fields: the field created
    // by one call is in the registry for the next. A field found here keeps its own index, and
    // `fieldIndex` is ignored.
    if (auto found = findByFieldNameAndFieldTypeAndTableTypes(registry, fieldName, fieldType,
                                                              tableViewTypes, &context))
        return found;
    const QString metaKey = CBUserDefinedField::generateMetaKey(context);
    // The count is taken before the new field is registered, so with three fields registered the
    // default index is 3.
    CBUserDefinedField* field =
        addUserDefinedField(*registry, metaKey, fieldName, fieldType, tableViewTypes,
                            fieldIndex.value_or(registry->count()), context);
    return field ? std::optional(field->definition()) : std::nullopt;
}

std::optional<UserDefinedFieldDefinition>
resolveDefinitionElement(const UserDefinedFieldElement& element, ObjectContext& context,
                         ElementSource source)
{
    if (!element.metaKey.isEmpty()) {
        auto byKey = findByMetaKey(registryOf(&context), element.metaKey, &context);
        // Returns even an empty result: falling through would create a field anew for a key that
        // no longer names one.
        if (source == ElementSource::Stored)
            return byKey;
        // Only the label is compared, exactly; type and lists may differ. If the key belongs to
        // "Condition" here but the element says "Shelf", the search below goes by "Shelf".
        if (byKey && byKey->fieldName == element.fieldName)
            return byKey;
    }
    // Reached by an element without a key too, whatever its source, so a stored element can also
    // create a field here.
    return findOrCreate(context, element.fieldName, element.fieldType, element.tableViewTypes,
                        element.fieldIndex);
}

} // namespace cv::model::UserDefinedFields
