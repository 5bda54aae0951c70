#pragma once

#include "model/core/Object.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QString>
#include <QStringList>

namespace cv::model
{

// The stored definition of a user-defined field: its label, type, the lists it is shown in, its
// position, a default value, and the meta key every other key of the field is formed from.
// Readers on other threads see it through the registry as a plain copy (definition()).
class CBUserDefinedField : public Object
{
    CV_REFLECTABLE
public:
    // --- Class operations ---------------------------------------------------------------------
    // Inserts a definition and gives it the next number of its entity.
    static CBUserDefinedField* newUserDefinedField(ObjectContext& context);
    // "UDFxUDFx" and ten letters "a".."y" that no stored definition of the context has. Draws
    // from the document's random source; without one, from the system's strong source.
    static QString generateMetaKey(ObjectContext& context);
    static QStringList internalTypeStringArray();
    static QStringList fullTypeStringArray();
    static QString internalTypeString(int fieldType);
    static QString fullTypeString(int fieldType);
    static int fieldTypeFromInternalString(const QString& name);
    static int fieldTypeFromFullString(const QString& name);
    static bool shouldWarnForChangeFieldType(int oldType, int newType);

    void awakeFromFetch() override;

    // --- Stored values ------------------------------------------------------------------------
    const QString& MetaKey() const { return m_metaKey; }
    void setMetaKey(const QString& metaKey);
    const QString& FieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    const QString& FieldTypeString() const { return m_fieldTypeString; }
    int FieldType() const { return m_fieldType; }
    // Stores the type's name with it.
    void setFieldType(int fieldType);
    const QString& TableViewTypes() const { return m_tableViewTypes; }
    void setTableViewTypes(const QString& types);
    const QString& DefaultValue() const { return m_defaultValue; }
    void setDefaultValue(const QString& value);
    qint64 FieldIndex() const { return m_fieldIndex; }
    void setFieldIndex(qint64 index);
    qint64 uniqueID() const { return m_uniqueId; }

    // --- Lists and rows -------------------------------------------------------------------------
    QStringList getTableViewTypesArray() const { return definition().tableViewTypesArray(); }
    bool hasTableViewType(int tableViewType) const;
    bool hasTableViewTypes(const QString& tableViewTypes) const;
    CBTableColumnMetadata getColumnMetaData() const { return definition().columnMetaData(); }
    CBFolderMetadata getFolderMetaData() const { return definition().folderMetaData(); }
    CBEditLookupMetadata getEditLookupMetaData() const { return definition().editLookupMetaData(); }
    // What an item without a value answers for the field's keys.
    Value emptyValue() const;
    static Value emptyValueForType(int fieldType);

    // --- Changes --------------------------------------------------------------------------------
    // Retypes the field; its pick-list values go when the new type cannot keep them.
    void changeFieldType(int fieldType);
    // Whether a field retyped from one type to the other keeps its pick-list values.
    static bool keepsPickListValues(int oldType, int newType);
    void changeTableViewType(const QString& tableViewTypes);
    // Deletes every stored pick-list value of the field and saves the context when it can.
    void removeUserDefinedLookupItems();

    void exportXMLToString(QString& xml) const { definition().exportXMLToString(xml); }

    // The plain copy the registry keeps.
    UserDefinedFieldDefinition definition() const;

protected:
    // A registered definition that changes (label, type, lists, position) is republished, so
    // the lookups see the change at once.
    void didChange(const PropertyInfo& property, const Value& oldValue) override;

private:
    QString m_metaKey;
    QString m_fieldName;
    QString m_fieldTypeString;
    int m_fieldType = 0;
    QString m_tableViewTypes;
    QString m_defaultValue;
    qint64 m_fieldIndex = 0;
    qint64 m_uniqueId = 0;
};

// The entity name of definitions.
inline constexpr QLatin1StringView kUserDefinedFieldEntity{"UserDefinedField"};

} // namespace cv::model
