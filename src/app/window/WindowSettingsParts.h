#pragma once

namespace cv::mainwindow
{
class CBLayoutWindowController;
}

namespace cv::app
{

struct DocumentWindowParts;
struct DocumentWindowServices;

// Adds the settings of a document window to it: the Field Names, Field Defaults and Preferences
// items of the Edit menu, the View menu's details templates, older set editors and list font,
// the list font read back at open and the window's size and place kept between runs. Runs after
// the window's commands, details and set menus are made (`parts` holds them).
void addSettingsParts(mainwindow::CBLayoutWindowController& window,
                      const DocumentWindowServices& services, DocumentWindowParts& parts);

} // namespace cv::app
