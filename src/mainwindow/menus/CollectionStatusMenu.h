#pragma once

#include "mainwindow/menus/MenuEntry.h"

namespace cv::mainwindow
{

// The command every item of the collection-status filter menu sends; the item's tag is the
// filter group it chooses.
inline constexpr char kFilterCollectionStatusAction[] = "filterCollectionStatus";

// The filter groups the menu offers: everything, the owned comics (in collection and for sale),
// the wanted ones (wanted and on order), then each collection status alone (10 plus the status).
enum CollectionStatusGroup : int {
    kAllStatuses = 0,
    kOwnedStatuses = 1,
    kWantedStatuses = 2,
    kSingleStatusBase = 10,
};

// The filter menu with exactly the items whose tag equals `activeGroup` ticked; a group no item
// carries ticks nothing.
MenuSpec collectionStatusMenu(int activeGroup);

// The menu's title of a filter that hides comics; empty for "All Comics" and for a value no item
// carries (which filters nothing).
QString collectionStatusFilterTitle(int group);

} // namespace cv::mainwindow
