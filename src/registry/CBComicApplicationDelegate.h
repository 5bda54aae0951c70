/*
 * Overrides the virtual methods of CBApplicationDelegate with comic answers and adds no fields.
 * The init group is non-const because it loads rows, while the rest is const and answers from
 * constants, the role keys or lookups.
 */
#pragma once

#include "registry/CBApplicationDelegate.h"

namespace cv
{

// The comic product's application delegate: supplies the comic rows of every table, the product
// constants and the comic answers of the product operations.
class CBComicApplicationDelegate : public CBApplicationDelegate
{
public:
    QString keyPathForCollectible() const override;
    QString keyPathForCollectibles() const override;
    QString baseXMLTag() const override;
    QString collectiblesName() const override;
    QString collectibleEntityName() const override;
    int queryTypeForNimboraXML() const override;

    void initTransientMetadata() override;
    void initProxyMetadata() override;
    void initFolderMetadata() override;
    void initTableColumnMetadata() override;
    void initXMLParsingMetadata() override;
    void initLookupExportMetadata() override;
    void initCollectibleExportMetadata() override;
    void initSyncItemMetadata() override;
    void initXMLImportImageMetadata() override;
    void initEditLookupMetadata() override;
    void initFieldDefaultMetadata() override;
    void initUpdateFilesMetadata() override;
    void initUpdateFilesColumnMetadata() override;
    void initFieldNameMetadata() override;

    QStringList lookupExportIdentifiers() const override;
    QStringList lookupExportInCollectiblesMetadataIdentifiers() const override;
    QStringList syncItemColumnTitles() const override;
    QStringList syncItemDisplayColumnTitles() const override;

    QString roleIdentifierForRoleID(int roleID) const override;
    // Goes one step further than roleIdentifierForRoleID: from the id to its key, then from the
    // key to the name shown to the user.
    QString roleForRoleID(int roleID) const override;
    // Inverse of roleIdentifierForRoleID for ids 1 to 23. An unrecognised key gives nullopt, so
    // "Unknown" does not turn back into an id.
    std::optional<int> roleIDForRole(const QString& role) const override;

    QStringList folderCategories() const override;
    QStringList lookupCategories() const override;
    QString defaultStatisticsFolderKey() const override;

    QStringList availableColumnsForTableType(int tableType) const override;

    QString editLookupItemPanelKeyPathForEditorType(int editorType) const override;

    // Callers must test for nullopt before using the list, since it marks a query type that is not
    // read through the parsing table.
    std::optional<QStringList> xmlParsingForType(int queryType) const override;
};

} // namespace cv
