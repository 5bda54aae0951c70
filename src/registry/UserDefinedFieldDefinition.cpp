/*
 * Turns one user-defined field, held as a plain record, into a list column, a folder row, a
 * pick-list editor row and an XML element, and reads such an element back. The field type number
 * ties the parts together: it indexes the name tables and selects the sort selector and the
 * editor. The lists a field is shown on travel as text such as "1;9", which is split and parsed
 * with leadingInteger wherever it is tested or written. Export and reading share the name table
 * and the list type mapping, so a change to either affects both directions.
 */
#include "registry/UserDefinedFieldDefinition.h"

#include "foundation/CBDebugger.h"
#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "registry/CBApplicationDelegate.h"

#include <array>
#include <limits>

namespace cv
{

namespace
{

// Leading white space, an optional sign and the digits that follow, as the platform reads a
// number from text; 0 when none.
qint64 leadingInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    // At most one sign is taken, so " -12ab" gives -12, while "--3" stops at the second sign and
    // gives 0.
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Stops before one more digit could overflow the 64-bit value. The digits read so far are
        // kept, so an overlong number comes back shortened, not wrapped round.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return negative ? -value : value;
}

// Both pointers refer to string literals, so a row can be copied freely. A null valueTransformer
// means the column shows its value untransformed.
struct TypeRow {
    const char* sortSelector;
    const char* valueTransformer;
};

// Sort selector and value transformer of a type's list column.
TypeRow columnRowOf(int fieldType)
{
    using namespace UserDefinedFieldType;
    // Whole numbers, checkbox lists and the numbers 7 and 99 have no case of their own and take
    // the default row.
    switch (fieldType) {
    case Text:
    case PickList:
    case Date:
        return {"alphaNumericCompare:", nullptr};
    case DecimalNumber:
        return {"compare:", "CBNumberDecimalTransformer"};
    case Checkbox:
        return {"compare:", "CBNumberBoolTransformer"};
    default:
        return {"compare:", nullptr};
    }
}

// Chooses the editor used when the field is edited inside a list. Text and type numbers without a
// case fall back to the simple editor.
QString editorKindOf(int fieldType)
{
    using namespace UserDefinedFieldType;
    switch (fieldType) {
    case PickList:
        return CBApplicationDelegate::comboString();
    case WholeNumber:
        return CBApplicationDelegate::numericString();
    case DecimalNumber:
        return CBApplicationDelegate::decimalString();
    case Checkbox:
        return CBApplicationDelegate::switchString();
    case Date:
        return CBApplicationDelegate::dateString();
    case CheckboxList:
        return CBApplicationDelegate::multipleComboString();
    default:
        return CBApplicationDelegate::simpleString();
    }
}

} // namespace

// --- Type names ---------------------------------------------------------------------------------

QStringList UserDefinedFieldTypes::internalTypeStringArray()
{
    // The position of a name is its type number, for instance "date" at 5, and the look-ups in
    // both directions rely on that. Reordering the entries would change the meaning of definitions
    // already written to XML.
    return {QStringLiteral("string"),      QStringLiteral("lookup"),
            QStringLiteral("integer"),     QStringLiteral("float"),
            QStringLiteral("bool"),        QStringLiteral("date"),
            QStringLiteral("multilookup"), QString("")};
}

QStringList UserDefinedFieldTypes::fullTypeStringArray()
{
    return {QStringLiteral("Text"),           QStringLiteral("Pick List"),
            QStringLiteral("Number (whole)"), QStringLiteral("Number (decimals)"),
            QStringLiteral("Checkbox"),       QStringLiteral("Date"),
            QStringLiteral("Checkbox List")};
}

QString UserDefinedFieldTypes::internalTypeString(int fieldType)
{
    const QStringList names = internalTypeStringArray();
    // Numbers outside the table, such as Unknown (99), are caught here. exportXMLToString then
    // gets an empty name and leaves the type element out.
    return fieldType >= 0 && fieldType < names.size() ? names[fieldType] : QString("");
}

QString UserDefinedFieldTypes::fullTypeString(int fieldType)
{
    const QStringList names = fullTypeStringArray();
    return fieldType >= 0 && fieldType < names.size() ? names[fieldType] : QString("");
}

int UserDefinedFieldTypes::fieldTypeFromInternalString(const QString& name)
{
    const qsizetype i = internalTypeStringArray().indexOf(name);
    // Qt compares a null string as equal to an empty one, so a null name is turned away by its own
    // test and not left to the search.
    return name.isNull() || i < 0 ? UserDefinedFieldType::Unknown : int(i);
}

int UserDefinedFieldTypes::fieldTypeFromFullString(const QString& name)
{
    const qsizetype i = fullTypeStringArray().indexOf(name);
    return name.isNull() || i < 0 ? UserDefinedFieldType::Unknown : int(i);
}

// The table is not symmetric: whole number to decimal (2 to 3) gives no warning, while decimal to
// whole number (3 to 2) does. No row holds 0, so a change to Text never warns.
bool UserDefinedFieldTypes::shouldWarnForChangeFieldType(int oldType, int newType)
{
    // Per old type, the new types whose conversion can lose values.
    static const std::array<QList<int>, 7> lossy{{
        {2, 3, 4, 5},    // Text
        {2, 3, 4, 5},    // Pick List
        {4, 5},          // Number (whole)
        {2, 4, 5},       // Number (decimals)
        {5},             // Checkbox
        {1, 2, 3, 4, 6}, // Date
        {1, 2, 3, 4, 5}, // Checkbox List
    }};
    // An old type without a row, such as 7 or 99, gives no warning. A new type out of range needs
    // no test, since no row contains it.
    if (oldType < 0 || oldType >= int(lossy.size()))
        return false;
    return lossy[oldType].contains(newType);
}

std::optional<QString> UserDefinedFieldTypes::tableViewTypeToListType(int tableViewType)
{
    if (tableViewType == 0 || tableViewType == 5)
        return std::nullopt;
    // Several list types share one XML form, so a round trip can change the number: 8 is written
    // as "4" and read back as 9. Items (1) and Sections (9) come back unchanged.
    if (tableViewType == 4 || tableViewType == 8 || tableViewType == 9)
        return QStringLiteral("4");
    return QStringLiteral("2");
}

int UserDefinedFieldTypes::listTypeToTableViewType(const QString& listType)
{
    // The text is read by its leading number, so " 4" still means the sections. Text without
    // digits reads as 0 and ends in the default case.
    switch (leadingInteger(listType)) {
    case 2:
        return UserDefinedListType::Items;
    case 4:
        return UserDefinedListType::Sections;
    default:
        CV_DEBUG(
            QStringLiteral("listTypeToTableViewType: Unknown list type value: %1").arg(listType));
        return UserDefinedListType::Items;
    }
}

// --- Definition ---------------------------------------------------------------------------------

QStringList UserDefinedFieldDefinition::tableViewTypesArray() const
{
    // Empty parts are kept by split, so "1;;9" yields three parts and the middle one reads as 0.
    // An empty text yields one empty part, not an empty list.
    return tableViewTypes.split(u';');
}

bool UserDefinedFieldDefinition::hasTableViewType(int tableViewType) const
{
    for (const QString& part : tableViewTypesArray()) {
        // Compares numbers, not text, so a part with leading white space still matches.
        if (leadingInteger(part) == tableViewType)
            return true;
    }
    return false;
}

bool UserDefinedFieldDefinition::hasTableViewTypes(const QString& wanted) const
{
    // A null text asks for nothing and matches any field. An empty but non-null text is different:
    // it splits into one part that reads as 0, which the field must then have.
    if (wanted.isNull())
        return true;
    for (const QString& part : wanted.split(u';')) {
        if (!hasTableViewType(int(leadingInteger(part))))
            return false;
    }
    return true;
}

// Decides whether folderMetaData and editLookupMetaData give a real row.
// UserDefinedFieldRows::isListKind tests the same two types by number (1 and 6), so the two must
// be changed together.
bool UserDefinedFieldDefinition::isListKind() const
{
    return fieldType == UserDefinedFieldType::PickList ||
           fieldType == UserDefinedFieldType::CheckboxList;
}

CBTableColumnMetadata UserDefinedFieldDefinition::columnMetaData() const
{
    const TypeRow type = columnRowOf(fieldType);
    CBTableColumnMetadata row;
    row.columnKey = metaKey;
    row.columnHeader = fieldName;
    row.columnCellClassname = QStringLiteral("NSTextFieldCell");
    // What is shown and what is sorted by are separate keys formed from the meta key: "K" gives
    // "KxUDFxstring" for display and "KxUDFxsortString" for sorting.
    row.columnBindingKeyPath = UserDefinedKeys::displayKey(metaKey);
    row.columnSortKeyPath = UserDefinedKeys::sortKey(metaKey);
    row.columnSortSelector = QString::fromLatin1(type.sortSelector);
    row.minWidth = 10.0f;
    row.maxWidth = 0.0f;
    if (type.valueTransformer)
        row.valueTransformer = QString::fromLatin1(type.valueTransformer);
    row.editableInList = editorKindOf(fieldType);
    if (fieldType == UserDefinedFieldType::PickList)
        row.editableAdditionalInfo = QStringLiteral("UserDefinedLookupItem");
    else if (fieldType == UserDefinedFieldType::CheckboxList)
        row.editableAdditionalInfo =
            QStringLiteral("UserDefinedLookupItem, UserDefinedLookupItems");
    return row;
}

CBFolderMetadata UserDefinedFieldDefinition::folderMetaData() const
{
    if (!isListKind())
        return CBFolderMetadataNull;
    CBFolderMetadata row;
    row.displayName = fieldName;
    row.className = UserDefinedKeys::LookupClass;
    row.entityName = UserDefinedKeys::LookupEntity;
    row.folderTitleKeyPath = QStringLiteral("DisplayName");
    row.sortKeyPath = QStringLiteral("theSortName");
    row.lookupItemsKeyPath = UserDefinedKeys::itemsKey(metaKey);
    row.collectiblesKeyPath = QStringLiteral("Collectibles");
    row.unfolderedPredicate = UserDefinedKeys::itemsKey(metaKey);
    row.categoryName = UserDefinedKeys::Category;
    row.metadataKey = UserDefinedKeys::metadataKey(metaKey);
    return row;
}

CBEditLookupMetadata UserDefinedFieldDefinition::editLookupMetaData() const
{
    if (!isListKind())
        return CBEditLookupMetadataNull;
    CBEditLookupMetadata row;
    // Unlike the folder row, this one carries the meta key as its display name.
    // UserDefinedFieldRegistry::lookupItemFieldNameFromUDF relies on that to find the field again
    // and return its label.
    row.displayName = metaKey;
    row.editorType = 5;
    row.entityName = UserDefinedKeys::LookupEntity;
    row.className = UserDefinedKeys::LookupClass;
    row.categoryName = UserDefinedKeys::Category;
    row.metadataKey = UserDefinedKeys::metadataKey(metaKey);
    // Entries are appended in the order of the field's list types, so "1;9" gives the collectible
    // paths "Collectibles" and then "Stories". Other list types add nothing.
    for (const QString& part : tableViewTypesArray()) {
        switch (leadingInteger(part)) {
        case UserDefinedListType::Items:
            row.getCollectibleKeyPath.append(QStringLiteral("Collectibles"));
            row.setMergeSelectors.append(QStringLiteral("addCollectibles:"));
            row.getMergeKeyPaths.append(QStringLiteral("Collectibles"));
            break;
        case UserDefinedListType::Sections:
            row.getCollectibleKeyPath.append(QStringLiteral("Stories"));
            row.setMergeSelectors.append(QStringLiteral("addStories:"));
            break;
        default:
            break;
        }
    }
    return row;
}

// The rows are built anew on each call from the current members. For a field that is not a list
// kind, the folder and pick-list rows are the null rows.
UserDefinedFieldRows UserDefinedFieldDefinition::rows() const
{
    UserDefinedFieldRows rows;
    rows.metaKey = metaKey;
    rows.fieldName = fieldName;
    rows.fieldType = fieldType;
    rows.folder = folderMetaData();
    rows.column = columnMetaData();
    rows.editLookup = editLookupMetaData();
    return rows;
}

void UserDefinedFieldDefinition::exportXMLToString(QString& xml) const
{
    using EscapedStrings::escapedXMLString;
    xml += QStringLiteral("<userdefinedfield>");
    // Each value is put in by a single arg call on its own template, so a "%1" inside a label is
    // kept as text and not replaced.
    if (!fieldName.isEmpty())
        xml += QStringLiteral("<label>%1</label>").arg(escapedXMLString(fieldName));
    const QString typeName = UserDefinedFieldTypes::internalTypeString(fieldType);
    if (!typeName.isEmpty())
        xml += QStringLiteral("<type>%1</type>").arg(escapedXMLString(typeName));
    if (!metaKey.isEmpty())
        xml += QStringLiteral("<metakey>%1</metakey>").arg(escapedXMLString(metaKey));
    xml += QStringLiteral("<index>%1</index>").arg(fieldIndex);
    xml += QStringLiteral("<listtypes>");
    // A field on "1;9" writes the list types 2 and 4, in that order.
    for (const QString& part : tableViewTypesArray()) {
        const int tableViewType = int(leadingInteger(part));
        if (const auto listType = UserDefinedFieldTypes::tableViewTypeToListType(tableViewType))
            xml += QStringLiteral("<listtype>%1</listtype>").arg(*listType);
        else
            CV_DEBUG(QStringLiteral("tableViewTypeToListType: Cannot handle this type: %1")
                         .arg(tableViewType));
    }
    xml += QStringLiteral("</listtypes>");
    xml += QStringLiteral("</userdefinedfield>");
}

// --- Reading a definition element ---------------------------------------------------------------

UserDefinedFieldElement readUserDefinedFieldElement(const XmlNode& element)
{
    // When an element is repeated the last one wins. A missing one gives a default XmlNode, which
    // tests false below, so the member keeps its default.
    const auto lastChild = [&](const char* name) {
        const std::vector<XmlNode> children = element.children(QLatin1StringView(name));
        return children.empty() ? XmlNode() : children.back();
    };
    UserDefinedFieldElement read;
    if (const XmlNode label = lastChild("label"))
        read.fieldName = EscapedStrings::stringByDecodingHTMLEntities(label.text());
    if (const XmlNode type = lastChild("type"))
        read.fieldType = UserDefinedFieldTypes::fieldTypeFromInternalString(type.text());
    if (const XmlNode metaKey = lastChild("metakey"))
        read.metaKey = metaKey.text().trimmed();
    // A missing or empty index leaves fieldIndex unset, which a caller can tell apart from a
    // stored 0. Text without leading digits does set it, to 0.
    if (const XmlNode index = lastChild("index"); index && !index.text().isEmpty())
        read.fieldIndex = leadingInteger(index.text());
    if (const XmlNode listTypes = lastChild("listtypes")) {
        // The list types "2" and "4" become "1;9". Repeats are not merged, and an unrecognised
        // value counts as the items, so "2" and "7" give "1;1".
        for (const XmlNode& listType : listTypes.children(QLatin1StringView("listtype"))) {
            if (!read.tableViewTypes.isEmpty())
                read.tableViewTypes += u';';
            read.tableViewTypes +=
                QString::number(UserDefinedFieldTypes::listTypeToTableViewType(listType.text()));
        }
    }
    // A field on no list could never be written again; such an element means the items.
    if (read.tableViewTypes.isEmpty())
        read.tableViewTypes = QString::number(UserDefinedListType::Items);
    return read;
}

} // namespace cv
