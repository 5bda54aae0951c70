/*
 * Checks the tests that decide whether a metadata row counts as found. Each row type has a null
 * constant and a matching IsNull function, and lookups elsewhere return that constant on a miss.
 * The tests start from the constants, then fill default-built rows field by field to show which
 * fields count, and finally separate an empty text from a null one.
 */
#include "registry/MetadataRows.h"

#include <gtest/gtest.h>

using namespace cv;
using namespace Qt::StringLiterals;

// Callers skip a field whenever the looked-up row tests null, so the tests must look at exactly
// the identifying fields: a row with only a key or an unread field set is still "not found".
TEST(MetadataRows, NullRowsAreNull)
{
    EXPECT_TRUE(CBFieldNameMetadataIsNull(CBFieldNameMetadataNull));
    EXPECT_TRUE(CBTransientMetadataIsNull(CBTransientMetadataNull));
    EXPECT_TRUE(CBProxyMetadataIsNull(CBProxyMetadataNull));
    EXPECT_TRUE(CBFolderMetadataIsNull(CBFolderMetadataNull));
    EXPECT_TRUE(CBTableColumnMetadataIsNull(CBTableColumnMetadataNull));
    EXPECT_TRUE(CBXMLParsingMetadataIsNull(CBXMLParsingMetadataNull));
    EXPECT_TRUE(CBLookupExportMetadataIsNull(CBLookupExportMetadataNull));
    EXPECT_TRUE(CBCollectibleExportMetadataIsNull(CBCollectibleExportMetadataNull));
    EXPECT_TRUE(CBSyncItemMetadataIsNull(CBSyncItemMetadataNull));
    EXPECT_TRUE(CBXMLImportImageMetadataIsNull(CBXMLImportImageMetadataNull));
    EXPECT_TRUE(CBEditLookupMetadataIsNull(CBEditLookupMetadataNull));
    EXPECT_TRUE(CBFieldDefaultMetadataIsNull(CBFieldDefaultMetadataNull));
    EXPECT_TRUE(CBUpdateFilesMetadataIsNull(CBUpdateFilesMetadataNull));
    EXPECT_TRUE(CBUpdateFilesColumnMetadataIsNull(CBUpdateFilesColumnMetadataNull));
    EXPECT_TRUE(CBEditPersonTableColumnMetadataIsNull(CBEditPersonTableColumnMetadataNull));
    // The index of a missing column is -1, because 0 could be a real position.
    EXPECT_EQ(CBUpdateFilesColumnMetadataNull.index, -1);
}

// Each block follows one pattern: set fields that do not count and expect null, then set one that
// does and expect a row. A field added to a row type stays without effect on the result until its
// IsNull function looks at it.
TEST(MetadataRows, FieldsOutsideTheTestDoNotMakeARow)
{
    CBProxyMetadata proxy;
    // The key alone does not make a row.
    proxy.proxyKey = u"Genre"_s;
    EXPECT_TRUE(CBProxyMetadataIsNull(proxy));
    proxy.documentKey = u"genresProxy"_s;
    EXPECT_FALSE(CBProxyMetadataIsNull(proxy));

    CBFieldNameMetadata field;
    field.alternateColumnKey = u"IssueNo"_s;
    EXPECT_TRUE(CBFieldNameMetadataIsNull(field));
    field.metadataKey = u"dfIssueNr"_s;
    EXPECT_FALSE(CBFieldNameMetadataIsNull(field));

    CBFolderMetadata folder;
    folder.inherit = 1;
    folder.firstLetterObject = u"CBFirstLetter"_s;
    folder.dropSelector = u"updateWriter:"_s;
    EXPECT_TRUE(CBFolderMetadataIsNull(folder));
    folder.editLookupKey = u"dfCredits"_s;
    EXPECT_FALSE(CBFolderMetadataIsNull(folder));

    CBTableColumnMetadata column;
    column.minWidth = 10;
    column.valueTransformer = u"CBNumberBoolTransformer"_s;
    EXPECT_TRUE(CBTableColumnMetadataIsNull(column));
    column.editableInList = u"Simple"_s;
    EXPECT_FALSE(CBTableColumnMetadataIsNull(column));

    CBEditLookupMetadata pickList;
    // Neither a number nor a filled list is enough here, while a single merge selector is.
    pickList.editorType = 1;
    pickList.getCollectibleKeyPath = {u"Comics"_s};
    EXPECT_TRUE(CBEditLookupMetadataIsNull(pickList));
    pickList.setMergeSelectors = {u"addComics:"_s};
    EXPECT_FALSE(CBEditLookupMetadataIsNull(pickList));

    CBUpdateFilesColumnMetadata fileColumn;
    fileColumn.width = 200;
    EXPECT_TRUE(CBUpdateFilesColumnMetadataIsNull(fileColumn));
    fileColumn.title = u"Comic"_s;
    EXPECT_FALSE(CBUpdateFilesColumnMetadataIsNull(fileColumn));

    CBXMLParsingMetadata parsing;
    // A setter without an xpath still tests null, so such a row would be skipped like a missing
    // one.
    parsing.setter = u"setISBN:"_s;
    EXPECT_TRUE(CBXMLParsingMetadataIsNull(parsing));
    parsing.xpath = u"isbn"_s;
    EXPECT_FALSE(CBXMLParsingMetadataIsNull(parsing));
}

// An empty text is a value the user chose (a field renamed to ""), not a missing one.
TEST(MetadataRows, EmptyTextIsNotNil)
{
    CBFieldNameMetadata field;
    // QStringLiteral("") is empty but not null, whereas a default-built QString is both. Testing
    // with isEmpty() instead of isNull() would make this row vanish.
    field.fieldName = QStringLiteral("");
    EXPECT_FALSE(CBFieldNameMetadataIsNull(field));
}
