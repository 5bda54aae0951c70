#pragma once

#include "app/wiring/OnlineItemWindows.h"
#include "editing/widgets/CBComicEditWindow.h"

#include <functional>

namespace cv::document
{
class DocumentCommands;
class MainWindowPort;
} // namespace cv::document

namespace cv::mainwindow
{
class ActionRegistry;
}

namespace cv::app
{

class WindowAddWindow;

// The online commands of a document window that the item commands do not carry: the cover image
// search and the cover upload for the current item (Online menu, the list's context menu, the
// details pane's cover link) and the list's merge into a paperback; and the edit window's online
// buttons.
class WindowOnlineCommands
{
public:
    struct Services {
        mainwindow::ActionRegistry& registry;
        document::DocumentCommands& commands;
        document::MainWindowPort& window;
        OnlineItemWindows& items;
        WindowAddWindow& addWindow;
        // After a command changed the database: save, and select what it made.
        std::function<void()> afterCommand;
    };

    // Registers the handlers; everything must outlive the registry's actions.
    static void route(const Services& services);

    // The edit window's cover Find… and Upload, Update, Submit, its paperback's Add Issues and
    // its story cover search.
    static void addEditHooks(CBComicEditWindow::Settings& settings, const Services& services);
};

} // namespace cv::app
