#pragma once

#include "mainwindow/menus/MenuEntry.h"
#include "mainwindow/status/CollectionStatusGroup.h"

namespace cv::mainwindow
{

// The command every item of the collection-status filter menu sends; the item's tag is the
// filter group it chooses (CollectionStatusGroup).
inline constexpr char kFilterCollectionStatusAction[] = "filterCollectionStatus";

// The filter menu with exactly the items whose tag equals `activeGroup` ticked; a group no item
// carries ticks nothing.
MenuSpec collectionStatusMenu(int activeGroup);

// The menu's title of a filter that hides comics; empty for "All Comics" and for a value no item
// carries (which filters nothing).
QString collectionStatusFilterTitle(int group);

} // namespace cv::mainwindow
