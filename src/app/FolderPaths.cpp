/*
 * Finds folders again in a tree whose folder objects may have been replaced, either by the titles
 * leading to them or by an item they hold. Both searches start at the model's first top-level row
 * and go down one level at a time, fetching a folder's children before looking at them.
 */
#include "app/FolderPaths.h"

#include "folders/CBFolder.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/widgets/list/DocumentLists.h"

namespace cv::app
{

QStringList titlesBelowRoot(const CBFolder& folder)
{
    QStringList titles;
    // Stops at the folder without a parent, so the root's title is left out: for B inside A below
    // the root the result is A, B, and for the root itself it is empty.
    for (const CBFolder* up = &folder; up->parentFolder(); up = up->parentFolder())
        titles.prepend(up->folderDisplayName());
    return titles;
}

bool selectFolderWithTitles(mainwindow::DocumentLists& lists, const QStringList& titlesBelowRoot)
{
    mainwindow::FolderTreeModel& model = lists.folders().model();
    QModelIndex current = model.index(0, 0);
    if (!current.isValid())
        return false;
    // An empty list selects the root. Among siblings with the same title the first row wins.
    for (const QString& title : titlesBelowRoot) {
        model.fetchFolder(current);
        QModelIndex next;
        for (int row = 0; row < model.rowCount(current) && !next.isValid(); ++row) {
            const QModelIndex child = model.index(row, 0, current);
            if (model.folderAt(child)->folderDisplayName() == title)
                next = child;
        }
        if (!next.isValid())
            return false;
        current = next;
    }
    lists.folders().selectFolder(model.folderAt(current));
    return true;
}

CBFolder* folderHolding(mainwindow::DocumentLists& lists, model::Reflectable* item)
{
    mainwindow::FolderTreeModel& model = lists.folders().model();
    QModelIndex current = model.index(0, 0);
    if (!current.isValid() || !item)
        return nullptr;
    // Follows the first child holding the item, without turning back, until no child holds it. If
    // A holds it and so does B inside A, the result is B.
    CBFolder* deepest = nullptr;
    for (bool descended = true; descended;) {
        descended = false;
        model.fetchFolder(current);
        for (int row = 0; row < model.rowCount(current) && !descended; ++row) {
            const QModelIndex child = model.index(row, 0, current);
            if (model.folderAt(child)->rootItems().contains(item)) {
                current = child;
                deepest = model.folderAt(child);
                descended = true;
            }
        }
    }
    return deepest;
}

} // namespace cv::app
