#pragma once

#include "registry/FieldNameTable.h"
#include "registry/KeyedTable.h"
#include "registry/MetadataRows.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace cv
{

class MetadataLinker;
class UserDefinedFieldSource;

// The process-wide registry of field metadata. This generic base owns the keyed tables, registers
// rows and answers lookups; a product subclass supplies the rows through the `init...Metadata()`
// hooks and answers the product operations. Whatever a product does not supply raises
// AbstractMethodError.
//
// The tables are built on the main thread before other threads start and are read without a lock
// afterwards; the field names, which the user may rename while other threads read, are kept as
// swapped snapshots.
class CBApplicationDelegate
{
public:
    CBApplicationDelegate();
    virtual ~CBApplicationDelegate();
    CBApplicationDelegate(const CBApplicationDelegate&) = delete;
    CBApplicationDelegate& operator=(const CBApplicationDelegate&) = delete;

    // The instance the application installed; nullptr before that. The application keeps
    // ownership; tests may build their own instances without installing them.
    static CBApplicationDelegate* shared();
    static void setShared(CBApplicationDelegate* delegate);

    // Builds every table except the field names, once; later calls do nothing.
    void init();
    // The first wake-up builds the field-name table, which reads the user's field-names file;
    // later wake-ups do nothing.
    void awakeFromNib();

    // Product names and constants.
    virtual QString applicationName() const;
    virtual QString applicationLongName() const;
    virtual QString applicationSupportFolderName() const;
    virtual QString keyPathForCollectible() const;
    virtual QString keyPathForCollectibles() const;
    virtual QString baseXMLTag() const;
    virtual QString collectiblesName() const;
    virtual QString collectibleEntityName() const;
    virtual int queryTypeForNimboraXML() const;

    // Product hooks that build and register the tables.
    virtual void initTransientMetadata();
    virtual void initProxyMetadata();
    virtual void initFolderMetadata();
    virtual void initTableColumnMetadata();
    virtual void initXMLParsingMetadata();
    virtual void initLookupExportMetadata();
    virtual void initCollectibleExportMetadata();
    virtual void initSyncItemMetadata();
    virtual void initXMLImportImageMetadata();
    virtual void initEditLookupMetadata();
    virtual void initFieldDefaultMetadata();
    virtual void initUpdateFilesMetadata();
    virtual void initUpdateFilesColumnMetadata();
    virtual void initFieldNameMetadata();

    // The linker that resolves the names of every table registered from now on; nullptr (the
    // default) registers the rows unresolved. Install it before init(); the caller keeps it alive.
    void setMetadataLinker(MetadataLinker* linker) { m_linker = linker; }
    MetadataLinker* metadataLinker() const { return m_linker; }

    // Registration: each replaces its table with the given rows; of two rows with one key the
    // later one stays. The installed linker sees the rows first.
    void initTransientMetadataCount(std::span<const CBTransientMetadata> rows);
    void initProxyMetadataCount(std::span<const CBProxyMetadata> rows);
    void initFolderMetadataCount(std::span<const CBFolderMetadata> rows);
    void initTableColumnMetadataCount(std::span<const CBTableColumnMetadata> rows);
    void initFieldNameMetadataCount(std::span<const CBFieldNameMetadata> rows);
    void initXMLParsingMetadataCount(std::span<const CBXMLParsingMetadata> rows);
    void initFieldDefaultMetadataCount(std::span<const CBFieldDefaultMetadata> rows);
    void initUpdateFilesMetadataCount(std::span<const CBUpdateFilesMetadata> rows);
    void initUpdateFilesColumnMetadataCount(std::span<const CBUpdateFilesColumnMetadata> rows);
    void initLookupExportMetadataCount(std::span<const CBLookupExportMetadata> rows);
    void initCollectibleExportMetadataCount(std::span<const CBCollectibleExportMetadata> rows);
    void initSyncItemMetadataCount(std::span<const CBSyncItemMetadata> rows);
    void initXMLImportImageMetadataCount(std::span<const CBXMLImportImageMetadata> rows);
    void initEditLookupMetadataCount(std::span<const CBEditLookupMetadata> rows);

    // Field names. Lookups return a copy of the row, or the null row.
    std::shared_ptr<const FieldNameTable::Rows> fieldNameMetadata() const;
    CBFieldNameMetadata fieldNameMetadataForKey(const QString& fieldID) const;
    CBFieldNameMetadata fieldNameMetadataForFieldName(const QString& fieldName) const;
    CBFieldNameMetadata fieldNameMetadataForColumnKey(const QString& columnKey) const;
    CBFieldNameMetadata fieldNameMetadataForMetaDataKey(const QString& metadataKey) const;
    void setFieldNameMetadataForKey(const QString& fieldID, const QString& fieldName);
    // The display name the field has before the user renames it; empty for an unknown id.
    QString builtInFieldName(const QString& fieldID) const;
    // Writes every display name to the field-names file; false when the file cannot be written.
    bool storeFieldNameMetadata() const;
    // "<support folder>/<application name in lower case>_fieldnames.tav"; empty without a support
    // folder.
    QString fieldNamesFilePath() const;

    // Small tables.
    CBTransientMetadata transientMetadataForObject(const QString& className,
                                                   const QString& transientKey) const;
    CBProxyMetadata proxyMetadataForKey(const QString& proxyKey) const;
    int proxyDictionaryCapacity() const;
    CBLookupExportMetadata lookupExportMetadataForIdentifier(const QString& identifier) const;
    const KeyedTable<CBCollectibleExportMetadata>& collectibleExportMetadata() const;
    CBCollectibleExportMetadata collectibleExportMetadataForKey(const QString& keyPath) const;
    CBSyncItemMetadata syncItemMetadataForKey(const QString& title) const;
    QStringList xmlImportImageTypes() const;
    CBXMLImportImageMetadata xmlImportImageMetadataForKey(const QString& name) const;
    QStringList fieldDefaultMetadata() const;
    CBFieldDefaultMetadata fieldDefaultMetadataForKey(const QString& defaultsKey) const;
    QStringList updateFilesMetadataKeys() const;
    CBUpdateFilesMetadata updateFilesMetadataForKey(const QString& key) const;
    QStringList updateFilesColumnMetadata() const;
    CBUpdateFilesColumnMetadata updateFilesColumnMetadataForKey(const QString& columnKey) const;
    virtual QStringList lookupExportIdentifiers() const;
    virtual QStringList lookupExportInCollectiblesMetadataIdentifiers() const;
    virtual QStringList syncItemColumnTitles() const;
    virtual QStringList syncItemDisplayColumnTitles() const;

    // Creator roles and local link types.
    virtual QString roleIdentifierForRoleID(int roleID) const;
    virtual QString roleForRoleID(int roleID) const;
    virtual std::optional<int> roleIDForRole(const QString& role) const;
    QStringList AllRoles() const;
    const QMap<int, QString>& localLinkTypes() const;
    // Null for a number that is not a link type.
    QString localLinkTypeForID(int typeID) const;

    // Folders.
    CBFolderMetadata folderMetadataForKey(const QString& displayName) const;
    CBFolderMetadata folderMetadataForMetaKey(const QString& metadataKey) const;
    QStringList availableFolders() const;
    QStringList availableFolderMetaKeys() const;
    virtual QStringList folderCategories() const;
    virtual QStringList lookupCategories() const;
    virtual QString defaultStatisticsFolderKey() const;

    // List columns.
    CBTableColumnMetadata tableColumnMetadataForKey(const QString& columnKey) const;
    CBTableColumnMetadata tableColumnMetadataForSortKey(const QString& sortKeyPath) const;
    void addColumnMetaData(const CBTableColumnMetadata& row);
    virtual QStringList availableColumnsForTableType(int tableType) const;
    static QString notEmptyString() { return QStringLiteral("notEmpty"); }
    static QString simpleString() { return QStringLiteral("Simple"); }
    static QString yearDateString() { return QStringLiteral("YearDate"); }
    static QString dateString() { return QStringLiteral("Date"); }
    static QString numericString() { return QStringLiteral("Increment"); }
    static QString decimalString() { return QStringLiteral("Decimal"); }
    static QString switchString() { return QStringLiteral("Switch"); }
    static QString multipleComboString() { return QStringLiteral("MultipleCombo"); }
    static QString comboString() { return QStringLiteral("combo"); }
    static QString comboPersonString() { return QStringLiteral("comboPerson"); }

    // Pick-list editing.
    QStringList editLookupItems() const;
    QStringList udfEditLookupItems() const;
    QStringList editableLookupItems() const;
    CBEditLookupMetadata editLookupItemMetadataForKey(const QString& displayName) const;
    CBEditLookupMetadata editLookupItemMetadataForMetadataKey(const QString& metadataKey) const;
    virtual QString editLookupItemPanelKeyPathForEditorType(int editorType) const;

    // Online XML parsing.
    CBXMLParsingMetadata xmlParsingMetadataForKey(const QString& key) const;
    // A new list for every call; nullopt for a query type without one.
    virtual std::optional<QStringList> xmlParsingForType(int queryType) const;
    std::optional<QStringList> existKeysForType(int queryType) const;

    // The user-defined fields of the open database take part in the folder, column and
    // pick-list lookups; none until one is set.
    // Safe to call while other threads look fields up.
    void setUserDefinedFieldSource(std::shared_ptr<const UserDefinedFieldSource> source);
    std::shared_ptr<const UserDefinedFieldSource> userDefinedFieldSource() const;

protected:
    // The folder that holds the field-names file.
    virtual QString supportFolder() const;
    // `builtIn` followed by the column keys of the user-defined fields.
    QStringList withUserDefinedColumns(QStringList builtIn, int tableType) const;

private:
    std::optional<CBEditLookupMetadata> userDefinedEditLookup(const QString& metaKey) const;

    bool m_initialised = false;
    bool m_awoken = false;
    FieldNameTable m_fieldNames;
    KeyedTable<KeyedTable<CBTransientMetadata>> m_transientMetadata;
    KeyedTable<CBProxyMetadata> m_proxyMetadata;
    KeyedTable<CBFolderMetadata> m_folderMetadata;
    KeyedTable<CBTableColumnMetadata> m_tableColumnMetadata;
    KeyedTable<CBXMLParsingMetadata> m_xmlParsingMetadata;
    KeyedTable<CBLookupExportMetadata> m_exportMetadata;
    KeyedTable<CBCollectibleExportMetadata> m_collectibleExportMetadata;
    KeyedTable<CBSyncItemMetadata> m_syncItemMetadata;
    KeyedTable<CBXMLImportImageMetadata> m_xmlImportImagesMetadata;
    KeyedTable<CBEditLookupMetadata> m_editLookupMetadata;
    KeyedTable<CBFieldDefaultMetadata> m_fieldDefaultMetadata;
    KeyedTable<CBUpdateFilesMetadata> m_updateFilesMetadata;
    KeyedTable<CBUpdateFilesColumnMetadata> m_updateFilesColumnMetadata;
    mutable std::mutex m_userDefinedFieldsMutex;
    std::shared_ptr<const UserDefinedFieldSource> m_userDefinedFields;
    MetadataLinker* m_linker = nullptr;
};

} // namespace cv
