#pragma once

#include <QString>

namespace cv::mainwindow
{

// What the loading panel says while a database opens: the migration text when the database was
// written by another data-model version, else the plain loading text.
QString loadingPanelText(bool migrating);

} // namespace cv::mainwindow
