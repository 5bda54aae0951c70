#pragma once

#include <QAbstractItemModel>
#include <QHash>

namespace cv
{
class CBFolder;
}

namespace cv::mainwindow
{

// The folder panel's rows over a folder tree: one top row, the root, always open, and below each
// folder its child folders. A folder's children become rows only when the view asks for them
// (fetchMore), which is when the tree builds them, so a rebuild costs the first level alone.
//
// The model shows a tree it does not own; setRoot() swaps the whole tree in one reset, since the
// tree is never updated in place. Rows answer the display name, the count badge (BadgeRole, only
// where a badge is shown) and an icon name (Qt::DecorationRole).
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role : int {
        IdentifierRole = Qt::UserRole + 500,
    };

    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // The tree to show; null for none. The tree must outlive its time in the model.
    void setRoot(CBFolder* root);
    CBFolder* root() const { return m_root; }
    // With counters every folder shows its count; without, the root only. Rows shown already
    // follow when they are next drawn (the tree is rebuilt whenever the setting changes).
    void setCountersShown(bool shown);

    CBFolder* folderAt(const QModelIndex& index) const;
    QModelIndex indexForFolder(const CBFolder* folder) const;
    // The folder of an identifier path ("0_12_3"), building and showing the folders on the way;
    // an invalid index when a component names no folder.
    QModelIndex indexForIdentifier(const QString& identifier);
    // Builds the folder's children now (the view is about to open it).
    void fetchFolder(const QModelIndex& index);
    // Whether the folder shows a count, and which.
    bool hasBadge(const CBFolder& folder) const;
    // Re-sorts the folder's children, at every depth, by display name. The folder's own row
    // stays where it is; its shown descendants move only when their order really changes, and
    // selections and open rows follow their folders. Answers whether shown rows moved.
    bool resortFolder(const QModelIndex& index, bool ascending);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // How many children of a folder are rows; folders not opened yet have none.
    int shownChildren(const CBFolder* folder) const;
    // Makes the folder's built children rows.
    void expose(const CBFolder* folder);
    // Whether a shown folder at or below `folder` has children out of display-name order.
    bool shownOrderChanges(const CBFolder& folder, bool ascending) const;
    // Notes the rows of the shown children at or below `folder` anew.
    void renumber(const CBFolder& folder);

    CBFolder* m_root = nullptr;
    bool m_countersShown = false;
    QHash<const CBFolder*, int> m_shown;
    // Each shown folder's row under its parent, so parent() does not search.
    QHash<const CBFolder*, int> m_rowOf;
};

} // namespace cv::mainwindow
