#pragma once

#include <QKeySequence>
#include <QList>

#include <functional>

class QAction;
class QWidget;

namespace cv::app
{

// The keys of Quit: the platform's, else Ctrl+Q.
QList<QKeySequence> quitKeys();

// Whether a modal window is open over `window`, or over the whole application.
bool modalWindowOver(const QWidget& window);

// Binds the File menu's Quit item to `quit` so that Quit is never swallowed by a window of the
// program that runs a loop of its own over the menu's window (an export, an import, a question):
// the Quit keys pressed in such a window choose the item, and the command first asks each such
// window to close (a running job is stopped, as its Cancel does) and runs once their loops have
// returned, so that nothing the database's windows hold is pulled away under them. A window that
// will not close within a few seconds keeps the program running, with a beep.
void bindQuit(QAction& item, std::function<void()> quit);

} // namespace cv::app
