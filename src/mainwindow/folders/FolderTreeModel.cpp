/*
 * Adapts a folder tree owned elsewhere to Qt's item-model interface, storing the folder pointer
 * itself in each index. Two hashes hold the state: m_shown has the number of child rows of each
 * opened folder, and m_rowOf has the row of each exposed folder. Opening a folder goes through
 * fetchMore and expose, which fill both. Lookups answer from these hashes, so children that are
 * built but not exposed stay invisible to the view. A re-sort must therefore refresh m_rowOf
 * before it hands out new indexes.
 */
#include "mainwindow/folders/FolderTreeModel.h"

#include "folders/CBFolder.h"
#include "model/core/SortDescriptor.h"
#include "ui/SearchOutlineRoles.h"

namespace cv::mainwindow
{

FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::setRoot(CBFolder* root)
{
    beginResetModel();
    m_root = root;
    // Both hashes are keyed by raw pointers, so they are emptied within the reset: a stale entry
    // could match a new folder allocated at an old address.
    m_shown.clear();
    m_rowOf.clear();
    if (m_root) {
        // No parent exposes the root, so its row is entered by hand; without it, parent() of a
        // first-level row would find no index.
        m_rowOf.insert(m_root, 0);
        // The root is built to its first level with the tree, and is always open.
        if (m_root->parsedSubFolders())
            expose(m_root);
    }
    endResetModel();
}

void FolderTreeModel::setCountersShown(bool shown)
{
    if (m_countersShown == shown)
        return;
    m_countersShown = shown;
    if (m_root)
        emit dataChanged(index(0, 0), index(0, 0), {BadgeRole});
}

// Must run inside a reset or between beginInsertRows and endInsertRows, because rowCount reports
// the children as soon as m_shown has the folder.
void FolderTreeModel::expose(const CBFolder* folder)
{
    const auto& children = folder->childFolders();
    for (size_t row = 0; row < children.size(); ++row)
        m_rowOf.insert(children[row].get(), int(row));
    m_shown.insert(folder, int(children.size()));
}

int FolderTreeModel::shownChildren(const CBFolder* folder) const
{
    // Zero means either never opened or opened and found empty; code that must tell the two apart
    // asks m_shown.contains().
    return m_shown.value(folder, 0);
}

CBFolder* FolderTreeModel::folderAt(const QModelIndex& index) const
{
    // The internal pointer is a CBFolder only in indexes made by this model, so a proxy's index is
    // refused before the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<CBFolder*>(index.internalPointer());
}

QModelIndex FolderTreeModel::indexForFolder(const CBFolder* folder) const
{
    if (!folder || !m_rowOf.contains(folder))
        return {};
    return createIndex(m_rowOf.value(folder), 0, const_cast<CBFolder*>(folder));
}

// Walks the path one level at a time. For "0_12_3" the root's ID must be 0, then 12 is sought
// among its children and 3 among the children of 12.
QModelIndex FolderTreeModel::indexForIdentifier(const QString& identifier)
{
    if (!m_root || identifier.isEmpty())
        return {};
    const QStringList parts = identifier.split(u'_');
    bool ok = false;
    // Text that is not a number converts to 0 and could equal a root ID of 0, so ok is tested as
    // well, after the conversion has set it.
    if (parts.first().toLongLong(&ok) != m_root->folderItemUniqueID() || !ok)
        return {};
    QModelIndex current = index(0, 0);
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const qint64 component = parts.at(i).toLongLong(&ok);
        if (!ok)
            return {};
        // The search below covers exposed rows only, so the folder is opened first; otherwise a
        // child not yet fetched would not be found.
        fetchFolder(current);
        const CBFolder* folder = folderAt(current);
        QModelIndex next;
        const auto& children = folder->childFolders();
        for (int row = 0; row < shownChildren(folder); ++row) {
            if (children[size_t(row)]->folderItemUniqueID() == component) {
                next = index(row, 0, current);
                break;
            }
        }
        if (!next.isValid())
            return {};
        current = next;
    }
    return current;
}

void FolderTreeModel::fetchFolder(const QModelIndex& index)
{
    if (canFetchMore(index)) {
        fetchMore(index);
        return;
    }
    // A folder of the last level has no children to show, but its items are still built only
    // on demand (counters off): a chosen folder must have them before the list reads them.
    if (CBFolder* folder = folderAt(index))
        folder->buildSubFoldersIfNeeded();
}

bool FolderTreeModel::hasBadge(const CBFolder& folder) const
{
    return m_countersShown || !folder.parentFolder();
}

// Comparing neighbours is enough to detect disorder, and equal names count as ordered in both
// directions. Ascending, the names A, C, B stop at the pair C, B. The direction serves this test
// only: resort() is not given it, so both must agree.
bool FolderTreeModel::shownOrderChanges(const CBFolder& folder, bool ascending) const
{
    if (!m_shown.contains(&folder))
        return false;
    const auto& children = folder.childFolders();
    for (size_t row = 1; row < children.size(); ++row) {
        const int order = model::compareValues(model::Value(children[row - 1]->folderDisplayName()),
                                               model::Value(children[row]->folderDisplayName()),
                                               model::Comparator::AlphaNumericCompare);
        if (ascending ? order > 0 : order < 0)
            return true;
    }
    for (const std::unique_ptr<CBFolder>& child : children) {
        if (shownOrderChanges(*child, ascending))
            return true;
    }
    return false;
}

// Sorting changes positions but not the number of children, so m_rowOf is rewritten while m_shown
// stays as it is.
void FolderTreeModel::renumber(const CBFolder& folder)
{
    if (!m_shown.contains(&folder))
        return;
    const auto& children = folder.childFolders();
    for (size_t row = 0; row < children.size(); ++row) {
        m_rowOf.insert(children[row].get(), int(row));
        renumber(*children[row]);
    }
}

bool FolderTreeModel::resortFolder(const QModelIndex& index, bool ascending)
{
    CBFolder* folder = folderAt(index);
    if (!folder || folder->childFolders().empty())
        return false;
    // Folders not shown yet take the new order silently; a view is told only of rows that
    // move, so a selection that changes nothing never shuffles the panel under the pointer.
    if (!shownOrderChanges(*folder, ascending)) {
        folder->resort();
        return false;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, since views and proxies may create persistent indexes while handling
    // it.
    const QModelIndexList before = persistentIndexList();
    std::vector<const CBFolder*> folders;
    folders.reserve(size_t(before.size()));
    for (const QModelIndex& held : before)
        folders.push_back(folderAt(held));
    // The folders are held by unique_ptr, so reordering moves the owners and the pointers
    // collected above still find their folders. With children B, A sorted ascending, an index held
    // on B goes from row 0 to row 1.
    folder->resort();
    renumber(*folder);
    QModelIndexList after;
    after.reserve(before.size());
    for (size_t i = 0; i < folders.size(); ++i) {
        const QModelIndex moved = indexForFolder(folders[i]);
        // Both lists must match entry for entry, so a folder without a row gets an invalid index
        // instead of being skipped.
        after.push_back(moved.isValid() ? createIndex(moved.row(), before[qsizetype(i)].column(),
                                                      moved.internalPointer())
                                        : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || !m_root)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, m_root) : QModelIndex();
    const CBFolder* folder = folderAt(parent);
    if (!folder || row >= shownChildren(folder))
        return {};
    return createIndex(row, 0, folder->childFolders()[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    const CBFolder* folder = folderAt(child);
    if (!folder || !folder->parentFolder())
        return {};
    return indexForFolder(folder->parentFolder());
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_root ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    const CBFolder* folder = folderAt(parent);
    return folder ? shownChildren(folder) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_root != nullptr;
    const CBFolder* folder = folderAt(parent);
    if (!folder)
        return false;
    if (m_shown.contains(folder))
        return shownChildren(folder) > 0;
    // Not opened yet: a folder above the last level has children to build.
    return !folder->isLeaf() && folder->folderLevel() < folder->folderStructure().size();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const CBFolder* folder = folderAt(parent);
    return folder && !m_shown.contains(folder) && hasChildren(parent);
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    CBFolder* folder = folderAt(parent);
    if (!folder || m_shown.contains(folder))
        return;
    // Built before any signal, because beginInsertRows needs the final count.
    folder->buildSubFoldersIfNeeded();
    const int count = int(folder->childFolders().size());
    if (count == 0) {
        // An empty range cannot be announced as inserted rows. Recording 0 still marks the folder
        // as opened, so hasChildren turns false and it is not fetched again.
        m_shown.insert(folder, 0);
        return;
    }
    beginInsertRows(parent, 0, count - 1);
    expose(folder);
    endInsertRows();
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    const CBFolder* folder = folderAt(index);
    if (!folder)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return folder->folderDisplayName();
    case Qt::DecorationRole:
        return folder->folderIconName();
    case BadgeRole:
        // An empty variant means no badge at all, which differs from a badge showing 0.
        return hasBadge(*folder) ? QVariant(folder->folderCount()) : QVariant();
    case IdentifierRole:
        return folder->identifier();
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    if (!folderAt(index))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace cv::mainwindow

#include "moc_FolderTreeModel.cpp"
