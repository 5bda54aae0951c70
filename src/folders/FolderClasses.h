#pragma once

namespace cv
{

namespace model
{
class ClassRegistry;
}

// The class descriptions of the folder rows the item list shows beside the items, for the linking
// of the list columns that read them.
const model::ClassRegistry& folderClasses();

} // namespace cv
