#pragma once

#include "mainwindow/menus/MenuEntry.h"

class QAction;
class QMenu;

namespace cv::mainwindow
{

class ActionRegistry;

// Empties `menu` but for its first `keep` items and appends the entries of `spec`. Items that
// send a command join `registry` under their action name; an item's represented object is its
// action's data and its tag the action's "tag" property. Items and submenus made by an earlier
// fill are deleted; actions the menu only showed are left to their owners.
void fillMenu(QMenu* menu, const MenuSpec& spec, ActionRegistry& registry, int keep = 0);

// The tag a filled item carries; 0 for any other action.
int menuItemTag(const QAction* action);

} // namespace cv::mainwindow
