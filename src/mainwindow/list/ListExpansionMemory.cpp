#include "mainwindow/list/ListExpansionMemory.h"

#include "folders/CBFolder.h"
#include "mainwindow/list/ItemListModel.h"

namespace cv::mainwindow
{

namespace
{

// Whether a folder may hold folders: below the last grouping level there are only items, which
// are never remembered, so their folders need not be opened to look.
bool mayHoldFolders(const CBFolder& folder)
{
    if (folder.parsedSubFolders())
        return !folder.childFolders().empty();
    return !folder.isLeaf() && folder.folderLevel() < folder.folderStructure().size();
}

} // namespace

void ListExpansionMemory::rowExpanded(const ItemListModel& model, const QModelIndex& index)
{
    if (const CBFolder* folder = ItemListModel::folderOf(model.objectAt(index)))
        addExpandedFolder(folder->folderDisplayName());
}

void ListExpansionMemory::rowCollapsed(const ItemListModel& model, const QModelIndex& index)
{
    if (const CBFolder* folder = ItemListModel::folderOf(model.objectAt(index)))
        removeExpandedFolder(folder->folderDisplayName());
}

void ListExpansionMemory::addExpandedFolder(const QString& title)
{
    if (m_locked || m_titles.contains(title))
        return;
    m_titles.push_back(title);
}

void ListExpansionMemory::removeExpandedFolder(const QString& title)
{
    if (!m_locked)
        m_titles.removeOne(title);
}

void ListExpansionMemory::expandCurrentFolders(const ItemListModel& model, const Expand& expand)
{
    // The top rows are the chosen folder's own folders (it is the always-open heading the
    // list does not show): the walk starts from them.
    if (!ItemListModel::folderOf(model.objectAt(model.index(0, 0))))
        return;
    m_locked = true;
    expandIfNecessary(model, QModelIndex(), expand);
    m_locked = false;
}

void ListExpansionMemory::expandIfNecessary(const ItemListModel& model, const QModelIndex& node,
                                            const Expand& expand) const
{
    if (m_titles.isEmpty())
        return;
    if (node.isValid()) {
        const CBFolder* folder = ItemListModel::folderOf(model.objectAt(node));
        if (!folder || !mayHoldFolders(*folder))
            return;
    }
    const int rows = model.rowCount(node);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex child = model.index(row, 0, node);
        const CBFolder* childFolder = ItemListModel::folderOf(model.objectAt(child));
        if (!childFolder)
            continue;
        if (m_titles.contains(childFolder->folderDisplayName()))
            expand(child);
        expandIfNecessary(model, child, expand);
    }
}

} // namespace cv::mainwindow
