#pragma once

namespace cv::document
{
class DocumentCommands;
}

namespace cv::mainwindow
{

class ActionRegistry;

// Makes the registry hand every item command (menu bar, item list's context menu, toolbar) to
// `commands`, which must outlive the registry's use of it.
void routeDocumentCommands(ActionRegistry& registry, document::DocumentCommands& commands);

} // namespace cv::mainwindow
