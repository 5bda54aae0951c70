/*
 * Tells a real row from the null row a lookup returns on a miss, one test per row kind. Each test
 * passes its identifying texts to allNil, so a single non-nil text, even an empty one, makes the
 * row real. Fields left out, such as flags and widths, cannot make a row real on their own.
 */
#include "registry/MetadataRows.h"

namespace cv
{

namespace
{

// Folds isNull over the arguments with &&, stopping at the first text that is not nil. Using
// isEmpty here would wrongly count empty texts as missing.
template <class... Texts>
bool allNil(const Texts&... texts)
{
    return (texts.isNull() && ...);
}

} // namespace

bool CBFieldNameMetadataIsNull(const CBFieldNameMetadata& r)
{
    return allNil(r.fieldID, r.columnKey, r.fieldName, r.metadataKey);
}

bool CBTransientMetadataIsNull(const CBTransientMetadata& r)
{
    return allNil(r.className, r.transientKey, r.relationshipKey, r.lookupClassName, r.entityName);
}

bool CBProxyMetadataIsNull(const CBProxyMetadata& r)
{
    // The lookup key alone does not make a row: consumers need the entity and the class.
    return allNil(r.entityName, r.displayKey, r.proxyClassName, r.documentKey);
}

bool CBFolderMetadataIsNull(const CBFolderMetadata& r)
{
    return allNil(r.displayName, r.className, r.entityName, r.folderTitleKeyPath, r.sortKeyPath,
                  r.lookupItemsKeyPath, r.collectiblesKeyPath, r.unfolderedPredicate,
                  r.categoryName, r.preFilter, r.valueTransformerClass, r.metadataKey,
                  r.customSelector, r.editLookupKey);
}

bool CBTableColumnMetadataIsNull(const CBTableColumnMetadata& r)
{
    return allNil(r.columnKey, r.columnHeader, r.columnCellClassname, r.columnBindingKeyPath,
                  r.columnSortKeyPath, r.columnSortSelector, r.editableInList);
}

bool CBXMLParsingMetadataIsNull(const CBXMLParsingMetadata& r)
{
    return allNil(r.key, r.xpath, r.resultKey);
}

// The identifier is not looked at, so a row holding only that still counts as null.
bool CBLookupExportMetadataIsNull(const CBLookupExportMetadata& r)
{
    return allNil(r.entityName, r.groupTag, r.tag);
}

bool CBCollectibleExportMetadataIsNull(const CBCollectibleExportMetadata& r)
{
    return allNil(r.keyPath, r.sortKey, r.groupTag, r.tag);
}

bool CBSyncItemMetadataIsNull(const CBSyncItemMetadata& r)
{
    return allNil(r.title, r.keyPath, r.key);
}

bool CBXMLImportImageMetadataIsNull(const CBXMLImportImageMetadata& r)
{
    return allNil(r.name);
}

bool CBEditLookupMetadataIsNull(const CBEditLookupMetadata& r)
{
    // A QStringList has no nil state, so the lists are tested with isEmpty; a list holding one nil
    // text already makes the row real.
    return allNil(r.displayName, r.duplicateKeyPath, r.mergeSortDescriptor, r.entityName,
                  r.className, r.metadataKey) &&
           r.getMergeKeyPaths.isEmpty() && r.setMergeSelectors.isEmpty() &&
           r.itemKeyPaths.isEmpty();
}

bool CBFieldDefaultMetadataIsNull(const CBFieldDefaultMetadata& r)
{
    return allNil(r.defaultsKey, r.propertyKey);
}

bool CBUpdateFilesMetadataIsNull(const CBUpdateFilesMetadata& r)
{
    return allNil(r.key, r.fileKeyPath, r.titleKeyPath, r.title, r.setter);
}

bool CBUpdateFilesColumnMetadataIsNull(const CBUpdateFilesColumnMetadata& r)
{
    // Leaving out index matters: the null row carries -1 there, not 0.
    return allNil(r.columnKey, r.title);
}

bool CBEditPersonTableColumnMetadataIsNull(const CBEditPersonTableColumnMetadata& r)
{
    return allNil(r.columnKey, r.columnHeader, r.bindingKeyPath);
}

} // namespace cv
