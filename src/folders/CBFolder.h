#pragma once

#include "folders/Statistics.h"
#include "model/core/Predicate.h"
#include "model/core/Reflectable.h"
#include "model/core/Value.h"
#include "registry/MetadataRows.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace cv
{

namespace model
{
class ObjectContext;
}

class FolderEnvironment;

// One node of the folder tree: the root stands for the whole (filtered) collection, each further
// level groups its parent's items by the values of one field, named by the folder keys of the
// tree's structure, and folders of the last level list items.
//
// The tree is built lazily and never updated in place: a folder computes its items (derived from
// its parent's by set intersection) and its child folders when first expanded; the caller builds
// a new root when the collection, the grouping or a filter changes and finds its selection again
// by identifier. The parent owns its children; every node shares the caller's context and
// environment, which must outlive the tree.
class CBFolder final : public model::Reflectable
{
    CV_REFLECTABLE
public:
    // A path-bar cell; images are named, the view resolves them.
    struct PathCell {
        QString imageName;
        QString url;
        QString title;
        friend bool operator==(const PathCell&, const PathCell&) = default;
    };

    // A new root for the folder keys, built to its first level.
    static std::unique_ptr<CBFolder> newOrderedFolder(model::ObjectContext& context,
                                                      FolderEnvironment& environment,
                                                      const QStringList& structure, bool showEmpty,
                                                      bool alwaysBuild);
    // A bare node: level 0, no parent, no value, the all-zero row.
    static std::unique_ptr<CBFolder> createFolder(model::ObjectContext& context,
                                                  FolderEnvironment& environment);

    // The collection-status group's predicate text; null for a group that filters nothing.
    static QString collectionStatusPredicateFormat(int group);
    // The status group's predicate, then the quick search's, each only when present.
    static QList<model::Predicate> filterPredicates(const FolderEnvironment& environment);

    ~CBFolder() override;
    CBFolder(const CBFolder&) = delete;
    CBFolder& operator=(const CBFolder&) = delete;

    // Computes this folder's items (once) and its child folders (anew each call).
    void buildStructure(bool showEmpty);
    // The first expansion: builds this folder, then its children's items when they are not at
    // the last level, when counters are shown or with `alwaysBuild`. Acts once.
    void buildSubFoldersIfNeeded();
    // Re-sorts the children recursively by display name.
    void resort();

    // Whether `item` is one of this folder's items, compared by address only. A folder whose
    // items wait for its first opening computes them now, but not its child folders.
    bool holdsItem(const model::Reflectable* item);
    // Whether `item`, one of the parent folder's items, is one of this folder's. While this
    // folder's items wait for its first opening the item alone is asked, so that finding an
    // item's folder among many siblings costs what the item does, not what each sibling holds.
    bool holdsItemOfParent(model::Reflectable& item);
    // Whether any of `items` is one of this folder's items; costs the smaller of the two.
    bool holdsAnyOf(const QSet<const model::Reflectable*>& items);

    // The folder with that identifier path at or below this one; nullptr when there is none.
    CBFolder* folderWithIdentifier(const QString& identifier);
    QString identifier() const;
    QString path() const;
    QList<PathCell> pathCells() const;
    // The identifier component: position + 1 for value and first-letter folders, 0 for the
    // root and "[None]".
    qint64 folderItemUniqueID() const;

    QString folderDisplayName() const;
    QString folderSortName() const;
    QString folderDisplayNameCount() const;
    // The folder panel's title: with counters shown, the display name and the item count.
    QString mainContentTitle() const;
    // "name (sort name) - count", for the debug log.
    QString description() const;
    // The value's UniqueID when it is a stored record, else 0.
    qint64 uniqueID() const;
    int folderCount() const { return int(m_rootItems.size()); }
    int numberOfChildFolders() const;
    // Tree-node keys; each first builds a folder that has neither child folders nor items.
    int childrenCount();
    bool isLeafNode();
    // "folder" for the generic folder icon, "record" when the value is a stored record (its own
    // small icon).
    QString folderIconName() const;

    // Summary of the child folders for the charts; none without child folders.
    std::optional<StatisticsResult> statisticsForMaxItem(int maxItems, StatisticsSortKey sortKey,
                                                         bool ascending, bool groupOthers) const;

    CBFolder* parentFolder() const { return m_parent; }
    const std::vector<std::unique_ptr<CBFolder>>& childFolders() const { return m_children; }
    const model::Value& folderItem() const { return m_folderItem; }
    const CBFolderMetadata& folderMetadata() const { return m_metadata; }
    int folderLevel() const { return m_level; }
    const model::ObjectList& rootItems() const { return m_rootItems; }
    const model::ObjectList& allRootItems() const { return m_allRootItems; }
    bool hasItems() const { return m_itemsComputed; }
    const QStringList& folderStructure() const { return m_structure; }
    bool hasSubFolders() const { return m_hasSubFolders; }
    bool isLeaf() const { return m_isLeaf; }
    bool isFirstLetter() const { return m_isFirstLetter; }
    bool parsedSubFolders() const { return m_parsedSubFolders; }
    bool shouldShowEmpty() const { return m_shouldShowEmpty; }
    bool alwaysBuild() const { return m_alwaysBuild; }
    qint64 folderID() const { return m_folderID; }
    const QString& folderTitle() const { return m_folderTitle; }

    void setFolderTitle(const QString& title) { m_folderTitle = title; }
    void setFolderTitleSort(const QString& title) { m_folderTitleSort = title; }
    void setFolderID(qint64 id) { m_folderID = id; }
    // Stores a copy; the items count as computed.
    void setRootItems(const model::ObjectList& items);
    // Stores the items with repeats removed, first occurrence kept.
    void setCollectibles(const model::ObjectList& items);

    // Keys containing "_columnKey" answer the folder itself, so list columns can show it.
    model::Value valueForUndefinedKey(QStringView key) const override;

private:
    CBFolder(model::ObjectContext& context, FolderEnvironment& environment);

    CBFolder& addChildFolder(model::Value folderItem, const CBFolderMetadata& metadata);
    void computeItems();
    void fetchRootItems();
    void deriveItemsFromParent();
    static model::ObjectList valueItems(const model::Value& value, const CBFolderMetadata& row,
                                        const model::ObjectList& candidates);
    model::ObjectList applyAlphabetFilter(const model::ObjectList& items, bool handToBar) const;
    model::ObjectList unfiledItems(const CBFolderMetadata& row) const;
    void buildLevel(const CBFolderMetadata& row);
    void buildValueFolders(const model::ValueList& values, const CBFolderMetadata& row);
    void buildFirstLetterFolders(const model::ValueList& values, const CBFolderMetadata& row);
    void restrictToAlphabet(const CBFolderMetadata& row);
    void sortChildren(bool byDisplayName);
    const QSet<const model::Reflectable*>& itemSet() const;
    bool foldersAscending() const;

    model::ObjectContext* m_context;
    FolderEnvironment* m_environment;
    CBFolder* m_parent = nullptr;
    CBFolderMetadata m_metadata;
    std::vector<std::unique_ptr<CBFolder>> m_children;
    model::Value m_folderItem;
    int m_level = 0;
    model::ObjectList m_rootItems;
    model::ObjectList m_allRootItems;
    mutable std::optional<QSet<const model::Reflectable*>> m_itemSet;
    QString m_folderTitle;
    QString m_folderTitleSort;
    qint64 m_folderID = 0;
    QStringList m_structure;
    bool m_itemsComputed = false;
    bool m_structureBuilt = false;
    bool m_hasSubFolders = false;
    bool m_isLeaf = false;
    bool m_isFirstLetter = false;
    bool m_parsedSubFolders = false;
    bool m_shouldShowEmpty = false;
    bool m_alwaysBuild = false;
};

} // namespace cv
