#pragma once

#include "model/core/KeyPath.h"
#include "model/core/Predicate.h"
#include "registry/MetadataLinker.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{

class ClassInfo;
class ClassRegistry;
struct OperationInfo;

// The linking step of the field tables: as each table is registered, every name its rows hold is
// resolved against the class descriptions of the model. Key paths are compiled and walked hop by
// hop from their receiver class, predicates parsed and their key paths walked, operation names
// looked up on their receivers, class and entity names found in the registry. What resolves is
// kept (compiled paths and predicates by their text, operations by row), so consumers need not
// parse again; what does not is recorded with the table, the row's key and the cell.
//
// Classes of the layers built on the model (edit proxies, folders) are described in registries of
// their own, which those layers hand over with addLayerClasses(): their names resolve, and key
// paths are walked on them like on the model's. Names no description answers (list cells, the
// first-letter grouping, platform value classes) are accepted from `outsideClasses`.
class TableLinker final : public MetadataLinker
{
public:
    struct Failure {
        QString table;
        QString rowKey;
        QString cell;
        QString name;
        QString reason;
        QString describe() const;
    };

    // `xmlReceivers`: the class that reads each parsing row not read by the item (the persons of
    // the credit and character query types, the search results of the search query types), by
    // row key; a name outside the model is taken as resolved by its layer.
    TableLinker(const ClassRegistry& classes, QString itemEntity, QSet<QString> outsideClasses,
                QHash<QString, QString> xmlReceivers = {});

    // Classes of another layer whose names the rows may use; the registry must outlive linking.
    void addLayerClasses(const ClassRegistry& classes);
    // The classes, besides the item's, whose objects the lists show as rows (the folder rows of
    // the item list, the sections of the section list): a column's key paths resolve when the
    // item or one of these answers them. Named as the model or a layer registry names them.
    void setListRowClasses(const QStringList& classNames) { m_listRowClasses = classNames; }

    void link(std::span<const CBTransientMetadata> rows) override;
    void link(std::span<const CBProxyMetadata> rows) override;
    void link(std::span<const CBFolderMetadata> rows) override;
    void link(std::span<const CBTableColumnMetadata> rows) override;
    void link(std::span<const CBFieldNameMetadata> rows) override;
    void link(std::span<const CBXMLParsingMetadata> rows) override;
    void link(std::span<const CBFieldDefaultMetadata> rows) override;
    void link(std::span<const CBUpdateFilesMetadata> rows) override;
    void link(std::span<const CBUpdateFilesColumnMetadata> rows) override;
    void link(std::span<const CBLookupExportMetadata> rows) override;
    void link(std::span<const CBCollectibleExportMetadata> rows) override;
    void link(std::span<const CBSyncItemMetadata> rows) override;
    void link(std::span<const CBXMLImportImageMetadata> rows) override;
    void link(std::span<const CBEditLookupMetadata> rows) override;

    const std::vector<Failure>& failures() const { return m_failures; }
    // Tables seen, and names resolved, so far.
    const QStringList& linkedTables() const { return m_tables; }
    int resolvedCount() const { return m_resolved; }
    // The compiled form of a key path or predicate text some row holds; nullptr when no row
    // holds it or it did not resolve.
    const KeyPath* keyPath(const QString& text) const;
    const Predicate* predicate(const QString& text) const;
    // The class a row's class cell stands for. The transient row of a section's series names the
    // pick-list class for the "Series" entity, whose objects are series: the class of the entity
    // is taken when the named class does not stand for it.
    const ClassInfo* classFor(const QString& className, const QString& entityName) const;

private:
    struct Row {
        QString table;
        QString key;
    };
    const ClassInfo* itemClass() const;
    const ClassInfo* layerClass(const QString& className) const;
    const ClassInfo* entityClass(const Row& row, const QString& cell, const QString& entity);
    const ClassInfo* namedClass(const Row& row, const QString& cell, const QString& className,
                                const QString& entityName = {});
    void keyPathOn(const Row& row, const QString& cell, const ClassInfo* root, const QString& path);
    // A column's key path: on the item, else on the first list row class that answers it.
    void columnKeyPath(const Row& row, const QString& cell, const QString& path);
    // Why the path does not walk on the class, hop by hop; nullopt when it does.
    std::optional<QString> walkError(const ClassInfo* root, const QString& path) const;
    void predicateOn(const Row& row, const QString& cell, const ClassInfo* root,
                     const QString& text);
    void operationOn(const Row& row, const QString& cell, const ClassInfo* root,
                     const QString& selector);
    void entityName(const Row& row, const QString& cell, const QString& entity);
    void outsideClass(const Row& row, const QString& cell, const QString& className);
    void transformer(const Row& row, const QString& cell, const QString& className);
    void fail(const Row& row, const QString& cell, const QString& name, const QString& reason);
    void beginTable(const char* name);

    const ClassRegistry& m_classes;
    QString m_itemEntity;
    QSet<QString> m_outside;
    QHash<QString, QString> m_xmlReceivers;
    std::vector<const ClassRegistry*> m_layers;
    QStringList m_listRowClasses;
    std::vector<Failure> m_failures;
    QStringList m_tables;
    int m_resolved = 0;
    QHash<QString, KeyPath> m_paths;
    QHash<QString, Predicate> m_predicates;
};

// The class names the comic product's tables use that no class description answers: list cells,
// the first-letter grouping and the platform value classes of value folders.
QSet<QString> comicOutsideClasses();
// The classes whose objects the comic product's lists show beside the comics: folder rows and the
// section list's stories.
QStringList comicListRowClasses();
// The receivers of the comic product's parsing rows that the item does not read, from the query
// types that use them. A row that no query type reads lies among the rows of one reader in the
// table and takes the receiver of the row before it.
QHash<QString, QString> comicXmlReceivers(const CBApplicationDelegate& metadata);

} // namespace cv::model
