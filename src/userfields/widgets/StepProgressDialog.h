#pragma once

#include "userfields/StepProgress.h"

#include <QString>

class QWidget;

namespace cv::userfields
{

// A determinate bar over `window` for a long command: it shows after half a second, or at once
// for a command of many items, and is painted as soon as it shows, since the store step that
// ends the command turns no event loop. It offers Cancel while the command can still stop.
StepProgress stepProgressDialog(QWidget& window, const QString& objectName, const QString& title,
                                const QString& label);

} // namespace cv::userfields
