#pragma once

class QMenu;

namespace cv::mainwindow
{

class ActionRegistry;
class StatusLineController;

// Fills `menu` with the collection-status filter items, ticked for `group`; they send their
// command through `registry`.
void fillCollectionStatusMenu(QMenu* menu, ActionRegistry& registry, int group);

// Ticks exactly the filter items of `menu` whose tag is `group` and unticks the others.
void setCollectionMenuSelectedState(QMenu* menu, int group);

// Makes the filled `menu` drive `statusLine`: a chosen item sets the filter group, and the ticks
// follow the group however it changes. The ticks stay right when the chosen item is the active
// one, which changes nothing. Neither side needs to outlive the other.
void bindCollectionStatusMenu(QMenu* menu, ActionRegistry& registry,
                              StatusLineController& statusLine);

} // namespace cv::mainwindow
