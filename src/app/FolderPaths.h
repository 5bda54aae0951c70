#pragma once

#include <QStringList>

namespace cv
{
class CBFolder;
}

namespace cv::model
{
class Reflectable;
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

// Selects in the folder panel the folder reached from the root through these titles; false,
// changing nothing, when the tree has no such folder.
bool selectFolderWithTitles(mainwindow::DocumentLists& lists, const QStringList& titlesBelowRoot);

// The deepest folder below the root that holds `item`, building folders on the way as opening
// them would; nullptr when none does.
CBFolder* folderHolding(mainwindow::DocumentLists& lists, model::Reflectable* item);

} // namespace cv::app
