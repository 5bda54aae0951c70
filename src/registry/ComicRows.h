#pragma once

#include "registry/MetadataRows.h"

#include <QStringList>

#include <optional>
#include <vector>

// The comic product's rows, one function per table, each in the order the product registers
// them. Only CBComicApplicationDelegate and the table tests use these.

namespace cv::comic
{

std::vector<CBFieldNameMetadata> fieldNameRows();

std::vector<CBTransientMetadata> transientRows();
std::vector<CBProxyMetadata> proxyRows();
std::vector<CBFieldDefaultMetadata> fieldDefaultRows();
std::vector<CBXMLImportImageMetadata> xmlImportImageRows();
std::vector<CBUpdateFilesMetadata> updateFilesRows();
std::vector<CBUpdateFilesColumnMetadata> updateFilesColumnRows();
std::vector<CBLookupExportMetadata> lookupExportRows();
std::vector<CBCollectibleExportMetadata> collectibleExportRows();
std::vector<CBSyncItemMetadata> syncItemRows();

std::vector<CBFolderMetadata> folderRows();

std::vector<CBTableColumnMetadata> tableColumnRows();
// The column keys offered in the column and sort dialogs, in the order they are offered.
QStringList offeredColumnKeys();

std::vector<CBEditLookupMetadata> editLookupRows();

std::vector<CBXMLParsingMetadata> xmlParsingRows();
// The parsing keys applied, in order, to the element that a query type reads; nullopt for a
// type that reads nothing through the table.
std::optional<QStringList> xmlParsingKeysForType(int queryType);

} // namespace cv::comic
