/*
 * Carries pick-list texts across renames and deletions of their values. take() records which ID
 * each name had, per field, before the changes; textNow() later looks up the names of a stored
 * text in that record and asks the context what those IDs are called now. The object keeps only a
 * pointer to the context, which must outlive it.
 */
#include "userfields/UDFPickListNames.h"

#include "model/core/ObjectContext.h"
#include "model/core/Predicate.h"
#include "model/entities/CBItem.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QStringList>

namespace cv::userfields
{

UDFPickListNames::UDFPickListNames(model::ObjectContext& context)
    : m_context(&context)
{
}

// Must run before the values are changed, since names given later are not in the record.
UDFPickListNames UDFPickListNames::take(model::ObjectContext& context)
{
    UDFPickListNames names(context);
    const model::FetchResult fetched = context.fetch({QString(UserDefinedKeys::LookupEntity)});
    for (model::Object* object : fetched.objects) {
        const auto* value = dynamic_cast<const model::CBItem*>(object);
        if (!value)
            continue;
        names.m_before[object->valueForKey(u"FieldMetaKey").toString()].insert(
            object->valueForKey(u"DisplayName").toString(), value->uniqueID());
    }
    return names;
}

std::optional<QString> UDFPickListNames::nameNow(const QString& metaKey, qint64 id) const
{
    // Fetched anew on each call, so the answer follows the context's present state. A deleted
    // value counts as gone.
    const model::FetchResult fetched = m_context->fetch(
        {QString(UserDefinedKeys::LookupEntity),
         model::Predicate::equals(u"FieldMetaKey", model::Value(metaKey))});
    for (model::Object* object : fetched.objects) {
        const auto* value = dynamic_cast<const model::CBItem*>(object);
        if (value && value->uniqueID() == id && !object->isDeleted())
            return object->valueForKey(u"DisplayName").toString();
    }
    return std::nullopt;
}

QString UDFPickListNames::textNow(const QString& metaKey, const QString& text) const
{
    const auto field = m_before.constFind(metaKey);
    // A field without recorded values gives its text back unchanged.
    if (field == m_before.cend() || text.isEmpty())
        return text;
    QStringList names;
    // Names are matched exactly, without trimming. With A renamed to X and B deleted, "A;B;C"
    // becomes "X;C"; a name not in the record stays as it is.
    for (const QString& name : text.split(u';')) {
        const auto id = field->constFind(name);
        if (id == field->cend()) {
            names.append(name);
        } else if (const std::optional<QString> now = nameNow(metaKey, *id)) {
            names.append(*now);
        }
    }
    return names.join(u';');
}

} // namespace cv::userfields
