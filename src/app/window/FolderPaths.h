#pragma once

#include "model/core/ValueFwd.h"

#include <QStringList>

namespace cv
{
class CBFolder;
}

namespace cv::mainwindow
{
class DocumentLists;
}

namespace cv::app
{

// A rebuilt folder tree is made of new folder objects: a folder is found again by the titles of
// the folders from the root down to it.
QStringList titlesBelowRoot(const CBFolder& folder);

// The folder reached from the root through these titles, building the folders on the way as
// opening them would; nullptr when the tree has no such folder.
CBFolder* folderWithTitles(mainwindow::DocumentLists& lists, const QStringList& titlesBelowRoot);

// Selects in the folder panel the folder reached from the root through these titles; false,
// changing nothing, when the tree has no such folder.
bool selectFolderWithTitles(mainwindow::DocumentLists& lists, const QStringList& titlesBelowRoot);

// Whether `folder` holds every one of `items` (compared by address; none is read).
bool holdsAll(CBFolder& folder, const model::ObjectList& items);

// The deepest folder, the root included, that holds every one of `items`, building folders on
// the way as opening them would; nullptr when not even the root holds them all. The first item
// alone picks the folder to go down into; only that folder's items are listed, and asked for the
// others. The items are read only once the root is known to hold them all.
CBFolder* deepestFolderHoldingAll(mainwindow::DocumentLists& lists, const model::ObjectList& items);

} // namespace cv::app
