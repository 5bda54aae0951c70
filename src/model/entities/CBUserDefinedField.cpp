/*
 * Keeps the stored definition of a user-defined field, makes unique meta keys for new ones, and
 * clears a field's pick-list values when a change of type makes them useless. The type lives in
 * two forms, a stored name and a number held in memory, which setFieldType() and awakeFromFetch()
 * keep in step. definition() condenses the object into a plain copy that answers the list
 * questions and that didChange() passes to the registry.
 */
#include "model/entities/CBUserDefinedField.h"

#include "foundation/CBDebugger.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBItem.h"
#include "model/entities/UserDefinedFields.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

namespace cv::model
{

namespace
{

// A count that fails reads as "not stored", so generateMetaKey() accepts the key and ends instead
// of drawing again.
bool metaKeyIsStored(ObjectContext& context, const QString& metaKey)
{
    FetchRequest request;
    request.entityName = kUserDefinedFieldEntity;
    request.predicate = Predicate::equals(u"MetaKey", Value(metaKey));
    return context.count(request).value_or(0) > 0;
}

} // namespace

// FieldType is transient and only FieldTypeString reaches the table, so the number has to be
// rebuilt after each fetch. MetaKey is indexed, and it is what generateMetaKey() searches by.
const ClassInfo& CBUserDefinedField::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBUserDefinedField>(QStringLiteral("CBUserDefinedField"),
                                         QString(kUserDefinedFieldEntity), nullptr)
            .table(QStringLiteral("user_defined_field"))
            .attr(QStringLiteral("MetaKey"), &CBUserDefinedField::m_metaKey)
            .indexed()
            .attr(QStringLiteral("FieldName"), &CBUserDefinedField::m_fieldName)
            .attr(QStringLiteral("FieldTypeString"), &CBUserDefinedField::m_fieldTypeString)
            .transient(QStringLiteral("FieldType"), &CBUserDefinedField::m_fieldType)
            .attr(QStringLiteral("TableViewTypes"), &CBUserDefinedField::m_tableViewTypes)
            .attr(QStringLiteral("DefaultValue"), &CBUserDefinedField::m_defaultValue)
            .attr(QStringLiteral("FieldIndex"), &CBUserDefinedField::m_fieldIndex)
            .attr(QStringLiteral("UniqueID"), &CBUserDefinedField::m_uniqueId)
            .build();
    return *info;
}

// --- Class operations ---------------------------------------------------------------------------

CBUserDefinedField* CBUserDefinedField::newUserDefinedField(ObjectContext& context)
{
    QElapsedTimer timer;
    timer.start();
    // The object must exist before it is numbered, since nextUniqueID() takes it as its argument.
    // Nothing but the number is set here; the meta key stays empty until setMetaKey() is called.
    auto* field = dynamic_cast<CBUserDefinedField*>(
        context.insertNewObject(QString(kUserDefinedFieldEntity)));
    if (!field)
        return nullptr;
    // The store numbers per open database and never hands a number out twice.
    field->assign(&CBUserDefinedField::m_uniqueId, context.nextUniqueID(*field));
    CV_DEBUG(QStringLiteral("Adding UserDefinedField to Core data took: %1 seconds")
                 .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 5));
    return field;
}

QString CBUserDefinedField::generateMetaKey(ObjectContext& context)
{
    ModelEnvironment* env = context.environment();
    // A document's random source that keeps repeating stored keys is given up on, so that a
    // poor source can never make this loop forever.
    constexpr int kDocumentAttempts = 64;
    for (int attempt = 0;; ++attempt) {
        // Attempts 0 to 63 use the document's source and later ones the system's. Without an
        // environment the system's source is used from the start.
        const bool useDocument = env && attempt < kDocumentAttempts;
        QString key = UserDefinedKeys::Marker;
        for (int i = 0; i < 10; ++i) {
            // 25 letters, "a" to "y": the key form every stored database already has.
            const std::uint32_t n =
                useDocument ? env->random(25) : QRandomGenerator::system()->bounded(25u);
            // 0 gives "a" and 24 gives "y". Ten such letters allow 25^10 keys, about 95 million
            // million, so a repeat from an even source is rare.
            key += QChar(char16_t(u'a' + n));
        }
        if (!metaKeyIsStored(context, key))
            return key;
    }
}

// This and the type operations that follow forward to UserDefinedFieldTypes, which keeps the type
// names and rules in one place.
QStringList CBUserDefinedField::internalTypeStringArray()
{
    return UserDefinedFieldTypes::internalTypeStringArray();
}
QStringList CBUserDefinedField::fullTypeStringArray()
{
    return UserDefinedFieldTypes::fullTypeStringArray();
}
QString CBUserDefinedField::internalTypeString(int fieldType)
{
    return UserDefinedFieldTypes::internalTypeString(fieldType);
}
QString CBUserDefinedField::fullTypeString(int fieldType)
{
    return UserDefinedFieldTypes::fullTypeString(fieldType);
}
int CBUserDefinedField::fieldTypeFromInternalString(const QString& name)
{
    return UserDefinedFieldTypes::fieldTypeFromInternalString(name);
}
int CBUserDefinedField::fieldTypeFromFullString(const QString& name)
{
    return UserDefinedFieldTypes::fieldTypeFromFullString(name);
}
bool CBUserDefinedField::shouldWarnForChangeFieldType(int oldType, int newType)
{
    return UserDefinedFieldTypes::shouldWarnForChangeFieldType(oldType, newType);
}

// Rebuilds the number from the stored name. It is set directly rather than through assign(),
// because loading is not an edit.
void CBUserDefinedField::awakeFromFetch()
{
    Object::awakeFromFetch();
    m_fieldType = fieldTypeFromInternalString(m_fieldTypeString);
}

// --- Stored values ------------------------------------------------------------------------------

void CBUserDefinedField::setMetaKey(const QString& metaKey)
{
    assign(&CBUserDefinedField::m_metaKey, metaKey);
}

void CBUserDefinedField::setFieldName(const QString& name)
{
    assign(&CBUserDefinedField::m_fieldName, name);
}

// Both forms must change together: if the name were left behind, the next fetch would bring the
// old type back.
void CBUserDefinedField::setFieldType(int fieldType)
{
    assign(&CBUserDefinedField::m_fieldType, fieldType);
    assign(&CBUserDefinedField::m_fieldTypeString, internalTypeString(fieldType));
}

void CBUserDefinedField::setTableViewTypes(const QString& types)
{
    assign(&CBUserDefinedField::m_tableViewTypes, types);
}

void CBUserDefinedField::setDefaultValue(const QString& value)
{
    assign(&CBUserDefinedField::m_defaultValue, value);
}

void CBUserDefinedField::setFieldIndex(qint64 index)
{
    assign(&CBUserDefinedField::m_fieldIndex, index);
}

// Asked of the plain copy, so the object and readers of the registry's copy apply the same rule.
bool CBUserDefinedField::hasTableViewType(int tableViewType) const
{
    return definition().hasTableViewType(tableViewType);
}

bool CBUserDefinedField::hasTableViewTypes(const QString& tableViewTypes) const
{
    return definition().hasTableViewTypes(tableViewTypes);
}

Value CBUserDefinedField::emptyValue() const
{
    return emptyValueForType(m_fieldType);
}

// The two number types answer nil, which keeps "no value" distinct from a stored 0. A checkbox
// answers 0, and other types, unknown ones included, answer a text.
Value CBUserDefinedField::emptyValueForType(int fieldType)
{
    switch (fieldType) {
    case UserDefinedFieldType::WholeNumber:
    case UserDefinedFieldType::DecimalNumber:
        return {};
    case UserDefinedFieldType::Checkbox:
        return Value(0);
    default:
        return Value(QString(""));
    }
}

// --- Changes ------------------------------------------------------------------------------------

bool CBUserDefinedField::keepsPickListValues(int oldType, int newType)
{
    using namespace UserDefinedFieldType;
    // The two list types can take over each other's values: PickList to CheckboxList answers true,
    // PickList to WholeNumber false. For an old type that is neither of them the answer is true,
    // as there are no pick-list values to lose.
    return (oldType != PickList || newType == CheckboxList) &&
           (oldType != CheckboxList || newType == PickList);
}

void CBUserDefinedField::changeFieldType(int fieldType)
{
    // The test needs the old type, so it has to run before setFieldType() overwrites it.
    if (!keepsPickListValues(m_fieldType, fieldType))
        removeUserDefinedLookupItems();
    setFieldType(fieldType);
}

void CBUserDefinedField::changeTableViewType(const QString& tableViewTypes)
{
    setTableViewTypes(tableViewTypes);
}

void CBUserDefinedField::removeUserDefinedLookupItems()
{
    ObjectContext* ctx = context();
    // With an empty meta key the query would look for values that name no field at all, so nothing
    // is deleted then.
    if (!ctx || m_metaKey.isEmpty())
        return;
    // Values refer to their field by the text of its meta key, not by a relation, so no delete
    // rule can remove them and they must be fetched and deleted one by one.
    FetchRequest request;
    request.entityName = EntityNames::UserDefinedLookupItem;
    request.predicate = Predicate::equals(u"FieldMetaKey", Value(m_metaKey));
    const FetchResult found = ctx->fetch(request);
    for (Object* value : found.objects)
        ctx->deleteObject(*value);
}

// A change to any property sends the whole definition afresh. The base class goes first, and a
// context without a registry skips the publishing.
void CBUserDefinedField::didChange(const PropertyInfo& property, const Value& oldValue)
{
    Object::didChange(property, oldValue);
    if (UserDefinedFieldRegistry* registry = UserDefinedFields::registryOf(context()))
        registry->updateUserDefinedField(definition());
}

// The stored type name and the unique number are left out. A new property must be added here as
// well, or the registry, the list tests and the XML export will not see it.
UserDefinedFieldDefinition CBUserDefinedField::definition() const
{
    UserDefinedFieldDefinition d;
    d.metaKey = m_metaKey;
    d.fieldName = m_fieldName;
    d.fieldType = m_fieldType;
    d.tableViewTypes = m_tableViewTypes;
    d.defaultValue = m_defaultValue;
    d.fieldIndex = m_fieldIndex;
    return d;
}

} // namespace cv::model
