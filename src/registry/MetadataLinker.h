#pragma once

#include "registry/MetadataRows.h"

#include <span>

namespace cv
{

// Resolves the names the rows of a table hold (key paths, predicates, operation and class
// names) against an object model, when the table is registered. The registry keeps the rows as
// texts and knows no model; a linker installed on the application delegate sees every table as
// it is registered and keeps its resolved handles beside the rows. The default does nothing.
class MetadataLinker
{
public:
    virtual ~MetadataLinker() = default;

    virtual void link(std::span<const CBTransientMetadata>) {}
    virtual void link(std::span<const CBProxyMetadata>) {}
    virtual void link(std::span<const CBFolderMetadata>) {}
    virtual void link(std::span<const CBTableColumnMetadata>) {}
    virtual void link(std::span<const CBFieldNameMetadata>) {}
    virtual void link(std::span<const CBXMLParsingMetadata>) {}
    virtual void link(std::span<const CBFieldDefaultMetadata>) {}
    virtual void link(std::span<const CBUpdateFilesMetadata>) {}
    virtual void link(std::span<const CBUpdateFilesColumnMetadata>) {}
    virtual void link(std::span<const CBLookupExportMetadata>) {}
    virtual void link(std::span<const CBCollectibleExportMetadata>) {}
    virtual void link(std::span<const CBSyncItemMetadata>) {}
    virtual void link(std::span<const CBXMLImportImageMetadata>) {}
    virtual void link(std::span<const CBEditLookupMetadata>) {}
};

} // namespace cv
