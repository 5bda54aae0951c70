#pragma once

#include "registry/UserDefinedFieldRegistry.h"

#include <QString>

#include <optional>

namespace cv
{
class XmlNode;
}

namespace cv::model
{

class CBUserDefinedField;
class ObjectContext;

// The registry operations that need stored definitions: filling the registry from a context,
// creating definitions, and finding one the registry lacks in the store. Each works in the
// context it is given, so an import thread creates and fetches only in its own context and
// hands the registry plain copies.
namespace UserDefinedFields
{

// The registry of the document the context belongs to; nullptr without one.
UserDefinedFieldRegistry* registryOf(const ObjectContext* context);

// Replaces the registry's list with every stored definition of the context, in fetch order. A
// failed fetch leaves the list empty.
void loadUserDefinedFields(UserDefinedFieldRegistry& registry, ObjectContext& context);

// Creates a definition in the context and registers it.
CBUserDefinedField* addUserDefinedField(UserDefinedFieldRegistry& registry, const QString& metaKey,
                                        const QString& fieldName, int fieldType,
                                        const QString& tableViewTypes, qint64 fieldIndex,
                                        ObjectContext& context);

// The registry's definition, else the last stored one of the context with that meta key (which
// is not registered).
std::optional<UserDefinedFieldDefinition> findByMetaKey(const UserDefinedFieldRegistry* registry,
                                                        const QString& metaKey,
                                                        ObjectContext* context);
// The registry's first match (which may be on more lists than asked), else the last stored one
// whose list-type text equals the one asked for.
std::optional<UserDefinedFieldDefinition>
findByFieldNameAndFieldTypeAndTableTypes(const UserDefinedFieldRegistry* registry,
                                         const QString& fieldName, int fieldType,
                                         const QString& tableViewTypes, ObjectContext* context);

// The stored definition object with that meta key in the context; nullptr when none.
CBUserDefinedField* storedDefinition(ObjectContext& context, const QString& metaKey);

// Finds the definition by label, type and lists, or creates one with a new meta key at
// `fieldIndex` (the registry's count when not given). Nothing without a registry.
std::optional<UserDefinedFieldDefinition>
findOrCreate(ObjectContext& context, const QString& fieldName, int fieldType,
             const QString& tableViewTypes, std::optional<qint64> fieldIndex = std::nullopt);

// Where a value element comes from, which decides how far the field key it carries is trusted.
enum class ElementSource {
    // An item's own stored text: the key names the field, whatever label, type or lists the
    // element still carries (a field retyped or moved keeps its key); a key that names no field
    // any more (a removed field) resolves to nothing.
    Stored,
    // Text from outside (an import): the key counts only when its field has the element's label,
    // as a key written by another database may name an unrelated field here.
    Foreign,
};

// Resolves a "userdefinedfield" element read from XML to a definition: by its key as `source`
// allows, else by label, type and lists, creating the field when none has them.
std::optional<UserDefinedFieldDefinition>
resolveDefinitionElement(const UserDefinedFieldElement& element, ObjectContext& context,
                         ElementSource source);

} // namespace UserDefinedFields

} // namespace cv::model
