#pragma once

#include "document/MenuValidation.h"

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

} // namespace cv::document
