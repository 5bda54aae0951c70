#pragma once

#include <QObject>

#include <functional>

class QMenu;
class QMenuBar;

namespace cv::app
{

// The File menu the start window and every document window carry. Its commands are the
// application's; the menu only offers them, and fills Open Recent each time it opens.
struct FileCommands {
    std::function<void()> newDocument;
    std::function<void()> openDocument;
    std::function<void(const QString& path)> openRecent;
    std::function<QStringList()> recentPaths;
    std::function<void()> clearRecent;
    // Null where there is nothing to close (the start window).
    std::function<void()> closeDocument;
    std::function<void()> quit;
};

// Adds the File menu as the first menu of `bar`.
QMenu* addFileMenu(QMenuBar* bar, const FileCommands& commands);

} // namespace cv::app
