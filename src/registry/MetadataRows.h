#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The fixed records that drive the generic code: one row per field or per use of a field.
//
// Rows hold texts only: key paths, predicates, class names and operation names stay strings here
// and are resolved against the object model when a table is registered. Resolved handles will be
// kept beside the texts (an extra member filled at registration), so the texts remain the rows'
// identity and the tables' keys.
//
// Every kind has an all-nil null row (`...Null`), which lookups return on a miss, and an is-null
// test that looks only at the fields that identify a real row. A nil text is a null QString; an
// empty text is a real value.

namespace cv
{

using MetadataFlag = std::int8_t;

struct CBFieldNameMetadata {
    QString fieldID;
    QString columnKey;
    QString fieldName;
    QString metadataKey;
    QString alternateColumnKey;
    friend bool operator==(const CBFieldNameMetadata&, const CBFieldNameMetadata&) = default;
};

struct CBTransientMetadata {
    QString className;
    QString transientKey;
    QString relationshipKey;
    QString lookupClassName;
    QString entityName;
    MetadataFlag indirect = 0;
    QString valueKey;
    friend bool operator==(const CBTransientMetadata&, const CBTransientMetadata&) = default;
};

struct CBProxyMetadata {
    QString entityName;
    QString proxyKey;
    QString displayKey;
    QString proxyClassName;
    QString documentKey;
    friend bool operator==(const CBProxyMetadata&, const CBProxyMetadata&) = default;
};

struct CBFolderMetadata {
    QString displayName;
    QString className;
    QString entityName;
    QString folderTitleKeyPath;
    QString sortKeyPath;
    QString lookupItemsKeyPath;
    QString collectiblesKeyPath;
    QString unfolderedPredicate;
    QString categoryName;
    QString preFilter;
    QString valueTransformerClass;
    QString metadataKey;
    QString customSelector;
    MetadataFlag inherit = 0;
    QString editLookupKey;
    QString firstLetterObject;
    QString dropSelector;
    friend bool operator==(const CBFolderMetadata&, const CBFolderMetadata&) = default;
};

struct CBTableColumnMetadata {
    QString columnKey;
    QString columnHeader;
    QString columnCellClassname;
    QString columnBindingKeyPath;
    QString columnSortKeyPath;
    QString columnSortSelector;
    float minWidth = 0;
    float maxWidth = 0;
    QString valueTransformer;
    QString prefix;
    QString textTransformer;
    QString editableInList;
    QString editableAdditionalInfo;
    friend bool operator==(const CBTableColumnMetadata&, const CBTableColumnMetadata&) = default;
};

struct CBXMLParsingMetadata {
    QString key;
    QString xpath;
    MetadataFlag multiple = 0;
    QString resultKey;
    QString setter;
    QString getter;
    QString parseSelector;
    QString lookupEntity;
    QString transformer;
    MetadataFlag alwaysOverwrite = 0;
    friend bool operator==(const CBXMLParsingMetadata&, const CBXMLParsingMetadata&) = default;
};

struct CBLookupExportMetadata {
    QString identifier;
    QString entityName;
    QString groupTag;
    QString tag;
    QString exportSelector;
    QString predicateFormat;
    friend bool operator==(const CBLookupExportMetadata&, const CBLookupExportMetadata&) = default;
};

struct CBCollectibleExportMetadata {
    QString keyPath;
    QString sortKey;
    QString groupTag;
    QString tag;
    QString exportSelector;
    friend bool operator==(const CBCollectibleExportMetadata&,
                           const CBCollectibleExportMetadata&) = default;
};

struct CBSyncItemMetadata {
    QString title;
    QString keyPath;
    QString setter;
    QString key;
    friend bool operator==(const CBSyncItemMetadata&, const CBSyncItemMetadata&) = default;
};

struct CBXMLImportImageMetadata {
    QString name;
    QString getter;
    std::int32_t imageType = 0;
    friend bool operator==(const CBXMLImportImageMetadata&,
                           const CBXMLImportImageMetadata&) = default;
};

struct CBEditLookupMetadata {
    QString displayName;
    std::int32_t editorType = 0;
    QStringList getMergeKeyPaths;
    QStringList setMergeSelectors;
    QString duplicateKeyPath;
    QStringList itemKeyPaths;
    QString mergeSortDescriptor;
    QString entityName;
    QString className;
    QString categoryName;
    QString metadataKey;
    QStringList getCollectibleKeyPath;
    friend bool operator==(const CBEditLookupMetadata&, const CBEditLookupMetadata&) = default;
};

struct CBFieldDefaultMetadata {
    QString defaultsKey;
    QString propertyKey;
    QString setter;
    QString lookupEntity;
    friend bool operator==(const CBFieldDefaultMetadata&, const CBFieldDefaultMetadata&) = default;
};

struct CBUpdateFilesMetadata {
    QString key;
    QString fileKeyPath;
    QString titleKeyPath;
    QString title;
    QString entityName;
    MetadataFlag isImage = 0;
    QString setter;
    friend bool operator==(const CBUpdateFilesMetadata&, const CBUpdateFilesMetadata&) = default;
};

struct CBUpdateFilesColumnMetadata {
    QString columnKey;
    QString title;
    std::int32_t width = 0;
    std::int32_t index = 0;
    friend bool operator==(const CBUpdateFilesColumnMetadata&,
                           const CBUpdateFilesColumnMetadata&) = default;
};

// Kept by the item editor rather than the application delegate; only its null row and test live
// here with the other kinds.
struct CBEditPersonTableColumnMetadata {
    QString columnKey;
    QString columnHeader;
    QString bindingKeyPath;
    float minWidth = 0;
    float maxWidth = 0;
    QString editType;
    QString editEntity;
    MetadataFlag forbidEmpty = 0;
    friend bool operator==(const CBEditPersonTableColumnMetadata&,
                           const CBEditPersonTableColumnMetadata&) = default;
};

inline const CBFieldNameMetadata CBFieldNameMetadataNull{};
inline const CBTransientMetadata CBTransientMetadataNull{};
inline const CBProxyMetadata CBProxyMetadataNull{};
inline const CBFolderMetadata CBFolderMetadataNull{};
inline const CBTableColumnMetadata CBTableColumnMetadataNull{};
inline const CBXMLParsingMetadata CBXMLParsingMetadataNull{};
inline const CBLookupExportMetadata CBLookupExportMetadataNull{};
inline const CBCollectibleExportMetadata CBCollectibleExportMetadataNull{};
inline const CBSyncItemMetadata CBSyncItemMetadataNull{};
inline const CBXMLImportImageMetadata CBXMLImportImageMetadataNull{};
inline const CBEditLookupMetadata CBEditLookupMetadataNull{};
inline const CBFieldDefaultMetadata CBFieldDefaultMetadataNull{};
inline const CBUpdateFilesMetadata CBUpdateFilesMetadataNull{};
// Callers of the relinking list read the position of a missing column; -1 places it nowhere.
inline const CBUpdateFilesColumnMetadata CBUpdateFilesColumnMetadataNull{{}, {}, 0, -1};
inline const CBEditPersonTableColumnMetadata CBEditPersonTableColumnMetadataNull{};

bool CBFieldNameMetadataIsNull(const CBFieldNameMetadata& row);
bool CBTransientMetadataIsNull(const CBTransientMetadata& row);
bool CBProxyMetadataIsNull(const CBProxyMetadata& row);
bool CBFolderMetadataIsNull(const CBFolderMetadata& row);
bool CBTableColumnMetadataIsNull(const CBTableColumnMetadata& row);
bool CBXMLParsingMetadataIsNull(const CBXMLParsingMetadata& row);
bool CBLookupExportMetadataIsNull(const CBLookupExportMetadata& row);
bool CBCollectibleExportMetadataIsNull(const CBCollectibleExportMetadata& row);
bool CBSyncItemMetadataIsNull(const CBSyncItemMetadata& row);
bool CBXMLImportImageMetadataIsNull(const CBXMLImportImageMetadata& row);
bool CBEditLookupMetadataIsNull(const CBEditLookupMetadata& row);
bool CBFieldDefaultMetadataIsNull(const CBFieldDefaultMetadata& row);
bool CBUpdateFilesMetadataIsNull(const CBUpdateFilesMetadata& row);
bool CBUpdateFilesColumnMetadataIsNull(const CBUpdateFilesColumnMetadata& row);
bool CBEditPersonTableColumnMetadataIsNull(const CBEditPersonTableColumnMetadata& row);

} // namespace cv
