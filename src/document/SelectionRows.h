#pragma once

#include "document/MenuValidation.h"

#include <QtGlobal>

#include <functional>
#include <vector>

namespace cv::model
{
class Object;
}

namespace cv::document
{

// How the menu rules see one selected object: an item with its online id, link state, loan and
// collection status; anything else (a folder's object, a section) as a row that is not an item.
SelectedRow selectedRowOf(const model::Object* object);

// The menu rules' view of a selection, in selection order; null entries stand for folder rows.
SelectionSnapshot selectionSnapshotOf(const std::vector<model::Object*>& objects,
                                      bool coverFlowActive = false);

// Reads the selected objects in selection order (null for folder rows), handing each to `visit`
// until it answers false.
using SelectedObjectWalk =
    std::function<void(const std::function<bool(const model::Object*)>& visit)>;

// The same view of a selection of `count` rows, read without gathering them: the rules need the
// first and the last row in full, and of the others only whether some may be linked, unlinked or
// moved to the wish list or the collection. Those four are read when a rule first asks for one
// (`walk` must stay usable until then), and the walk stops once all four are known, so their
// fields are 1 for "some" and 0 for "none" here.
SelectionSnapshot selectionSnapshotOf(qsizetype count, const model::Object* first,
                                      const model::Object* last, const SelectedObjectWalk& walk,
                                      bool coverFlowActive = false);

} // namespace cv::document
