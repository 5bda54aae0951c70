#pragma once

#include "document/WebPages.h"

#include <functional>

namespace cv::document
{
class CloudMenuTitle;
class DocumentCommands;
} // namespace cv::document

namespace cv::mainwindow
{

class ActionRegistry;

// Makes the registry hand every item command (menu bar, item list's context menu, toolbar) to
// `commands`, which must outlive the registry's use of it. `afterEach`, when given, runs after
// every command (the window saves the document there).
void routeDocumentCommands(ActionRegistry& registry, document::DocumentCommands& commands,
                           std::function<void()> afterEach = {});

// Makes the help and web items open their pages: the manual page or topic of the item's tag, the
// maker's home and support pages, and the cloud page for the account `cloudTitle` found. `pages`
// and `cloudTitle` must outlive the registry's use of them. `noAddress`, when given, is told the
// setting of a site that has no usable address when an item could open nothing for that reason.
void routeWebCommands(ActionRegistry& registry, const document::WebPages& pages,
                      const document::CloudMenuTitle& cloudTitle,
                      document::WebPages::Version version,
                      std::function<void(const QString& siteKey)> noAddress = {});

} // namespace cv::mainwindow
