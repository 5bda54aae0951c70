#pragma once

#include <QString>

class QWidget;

// The save panel of the command that makes a new database: titled and filled as the package's
// own ("New Comic Database", "Untitled"), opening in a folder that exists.
namespace cv::app::NewDatabasePanel
{

// The package path chosen, with its extension; empty when the user cancels.
QString choosePath(QWidget* parent);

} // namespace cv::app::NewDatabasePanel
