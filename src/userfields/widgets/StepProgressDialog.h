#pragma once

#include "userfields/StepProgress.h"

#include <QString>

class QWidget;

namespace cv::userfields
{

// A determinate bar over `window` for a long command: it shows after half a second, or at once
// before a store step of many items (which reports nothing while it runs). No Cancel: the
// commands it serves run to their end once started.
StepProgress stepProgressDialog(QWidget& window, const QString& objectName, const QString& title,
                                const QString& label);

} // namespace cv::userfields
