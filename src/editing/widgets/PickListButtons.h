#pragma once

namespace cv
{

class CBComicEditWindow;

// Puts the pick-list buttons of the comic edit window beside their fields: one small button per
// pick list that fills a combo box, and one beside the genres and the tags. Each opens the
// pick-list manager on its list (CBComicEditWindow::openEditLookup with the button's tag).
void addPickListButtons(CBComicEditWindow& window);

} // namespace cv
