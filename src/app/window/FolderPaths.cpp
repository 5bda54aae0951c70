/*
 * Finds folders in the panel's tree, either by the titles on the way down or by the items they
 * hold. Both searches start at the model's first top-level row, the root, and go down one level at
 * a time, fetching a folder's children before they count its rows. The folders returned belong to
 * the tree and last only until it is rebuilt.
 */
#include "app/window/FolderPaths.h"

#include "folders/CBFolder.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/widgets/list/DocumentLists.h"

#include <algorithm>

namespace cv::app
{

// Climbs to the root and leaves it out, as it has no parent: folder B in folder A gives ["A",
// "B"], the root itself an empty list.
QStringList titlesBelowRoot(const CBFolder& folder)
{
    QStringList titles;
    for (const CBFolder* up = &folder; up->parentFolder(); up = up->parentFolder())
        titles.prepend(up->folderDisplayName());
    return titles;
}

// An empty list answers the root. Among siblings with the same title the first one wins.
CBFolder* folderWithTitles(mainwindow::DocumentLists& lists, const QStringList& titlesBelowRoot)
{
    mainwindow::FolderTreeModel& model = lists.folders().model();
    QModelIndex current = model.index(0, 0);
    if (!current.isValid())
        return nullptr;
    for (const QString& title : titlesBelowRoot) {
        // A folder not opened yet may have no child rows, and the title would then seem to be
        // missing.
        model.fetchFolder(current);
        QModelIndex next;
        for (int row = 0; row < model.rowCount(current) && !next.isValid(); ++row) {
            const QModelIndex child = model.index(row, 0, current);
            if (model.folderAt(child)->folderDisplayName() == title)
                next = child;
        }
        if (!next.isValid())
            return nullptr;
        current = next;
    }
    return model.folderAt(current);
}

bool selectFolderWithTitles(mainwindow::DocumentLists& lists, const QStringList& titlesBelowRoot)
{
    CBFolder* folder = folderWithTitles(lists, titlesBelowRoot);
    if (!folder)
        return false;
    lists.folders().selectFolder(folder);
    return true;
}

// True for an empty list, so callers that need an item must check for one themselves.
bool holdsAll(CBFolder& folder, const model::ObjectList& items)
{
    return std::all_of(items.begin(), items.end(),
                       [&folder](const model::Reflectable* item) { return folder.holdsItem(item); });
}

CBFolder* deepestFolderHoldingAll(mainwindow::DocumentLists& lists, const model::ObjectList& items)
{
    mainwindow::FolderTreeModel& model = lists.folders().model();
    QModelIndex current = model.index(0, 0);
    // The order counts: the index must be valid before its folder is dereferenced, and the loop
    // below reads the first item.
    if (!current.isValid() || items.isEmpty() || !holdsAll(*model.folderAt(current), items))
        return nullptr;
    // Each turn goes down into the first child that holds all the items, without trying its
    // siblings later. The row loop must stop at once on a match, because `current` is then another
    // folder.
    for (bool descended = true; descended;) {
        descended = false;
        model.fetchFolder(current);
        for (int row = 0; row < model.rowCount(current) && !descended; ++row) {
            const QModelIndex child = model.index(row, 0, current);
            CBFolder& folder = *model.folderAt(child);
            // The first item rules out the siblings that cannot hold them all; only a folder
            // holding it lists its items to be asked for the rest.
            if (folder.holdsItemOfParent(*items.front()) && holdsAll(folder, items)) {
                current = child;
                descended = true;
            }
        }
    }
    return model.folderAt(current);
}

} // namespace cv::app
