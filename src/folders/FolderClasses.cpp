/*
 * Builds a class registry holding CBFolder alone on first use and shares it afterwards.
 */
#include "folders/FolderClasses.h"

#include "folders/CBFolder.h"
#include "model/core/ClassRegistry.h"

namespace cv
{

const model::ClassRegistry& folderClasses()
{
    static const model::ClassRegistry registry{&CBFolder::staticClassInfo()};
    return registry;
}

} // namespace cv
