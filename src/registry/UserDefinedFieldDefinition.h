#pragma once

#include "registry/UserDefinedFieldSource.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cv
{

// The field types of user-defined fields, by the number all code switches on.
namespace UserDefinedFieldType
{
inline constexpr int Text = 0;
inline constexpr int PickList = 1;
inline constexpr int WholeNumber = 2;
inline constexpr int DecimalNumber = 3;
inline constexpr int Checkbox = 4;
inline constexpr int Date = 5;
inline constexpr int CheckboxList = 6;
// A definition whose stored type name is empty.
inline constexpr int Unnamed = 7;
// A stored type name that is none of ours.
inline constexpr int Unknown = 99;
} // namespace UserDefinedFieldType

// The lists a field can be shown in.
namespace UserDefinedListType
{
inline constexpr int Items = 1;
inline constexpr int Sections = 9;
} // namespace UserDefinedListType

// Keys formed from a field's meta key; the marker is how generic tables recognise the field.
namespace UserDefinedKeys
{
inline constexpr QLatin1StringView Marker{"UDFxUDFx"};
inline constexpr QLatin1StringView DisplaySuffix{"xUDFxstring"};
inline constexpr QLatin1StringView SortSuffix{"xUDFxsortString"};
inline constexpr QLatin1StringView ItemsPrefix{"UDFItemsxUDFx"};
inline constexpr QLatin1StringView ItemPrefix{"UDFItemxUDFx"};
inline constexpr QLatin1StringView ColumnItemSuffix{"_columnKey"};
inline constexpr QLatin1StringView LookupEntity{"UserDefinedLookupItem"};
inline constexpr QLatin1StringView LookupClass{"CBUserDefinedLookupItem"};
inline constexpr QLatin1StringView Category{"User Defined"};

inline QString metadataKey(const QString& metaKey)
{
    return QStringLiteral("df") + metaKey;
}
inline QString displayKey(const QString& metaKey)
{
    return metaKey + DisplaySuffix;
}
inline QString sortKey(const QString& metaKey)
{
    return metaKey + SortSuffix;
}
inline QString itemsKey(const QString& metaKey)
{
    return ItemsPrefix + metaKey;
}
} // namespace UserDefinedKeys

// The names of the field types and the mapping between list types and their XML form.
namespace UserDefinedFieldTypes
{
// The eight stored names in number order ("string" .. "multilookup", then "").
QStringList internalTypeStringArray();
// The seven names shown to the user ("Text" .. "Checkbox List").
QStringList fullTypeStringArray();
// "" for a number without a stored name.
QString internalTypeString(int fieldType);
QString fullTypeString(int fieldType);
// The number whose name equals the text exactly, else Unknown (99).
int fieldTypeFromInternalString(const QString& name);
int fieldTypeFromFullString(const QString& name);
// Whether retyping a field from one type to the other can lose stored values.
bool shouldWarnForChangeFieldType(int oldType, int newType);
// The XML list type of a list type: "4" for 4, 8 and 9, "2" for the others; nothing for 0 and 5,
// which no list has (the writer leaves such a list type out).
std::optional<QString> tableViewTypeToListType(int tableViewType);
// The list type of an XML list type: "4" is the sections, anything else the items.
int listTypeToTableViewType(const QString& listType);
} // namespace UserDefinedFieldTypes

// One user-defined field as every thread may see it: a plain copy of a stored definition,
// independent of the object context that holds the definition.
struct UserDefinedFieldDefinition {
    QString metaKey;
    QString fieldName;
    int fieldType = UserDefinedFieldType::Text;
    QString tableViewTypes; // list types joined by ";", e.g. "1;9"
    QString defaultValue;
    qint64 fieldIndex = 0;

    QStringList tableViewTypesArray() const;
    bool hasTableViewType(int tableViewType) const;
    // Every list type of the ";"-joined text is one of the field's; true for a null text.
    bool hasTableViewTypes(const QString& tableViewTypes) const;
    // Pick lists and checkbox lists are also folders and editable pick lists.
    bool isListKind() const;

    CBTableColumnMetadata columnMetaData() const;
    // The null row for a field that is not a list kind.
    CBFolderMetadata folderMetaData() const;
    CBEditLookupMetadata editLookupMetaData() const;
    UserDefinedFieldRows rows() const;

    // Appends the definition's XML element. Never fails: a list type without an XML form is left
    // out with a debug line.
    void exportXMLToString(QString& xml) const;

    friend bool operator==(const UserDefinedFieldDefinition&,
                           const UserDefinedFieldDefinition&) = default;
};

// What a "userdefinedfield" element read from XML says about its field.
struct UserDefinedFieldElement {
    QString fieldName;
    // The field's stable key in the database that wrote the element; empty in older texts.
    QString metaKey;
    int fieldType = UserDefinedFieldType::Unknown;
    // Never empty: an element without (usable) list types is taken to be on the items.
    QString tableViewTypes;
    std::optional<qint64> fieldIndex;
};

class XmlNode;
// Reads a "userdefinedfield" element: the last "label" (entities decoded), "type", "metakey" and
// "index" children, and the list types of "listtypes/listtype" in document order.
UserDefinedFieldElement readUserDefinedFieldElement(const XmlNode& element);

} // namespace cv
