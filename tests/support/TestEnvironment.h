#pragma once

#include <QString>

namespace cv::test
{

// Points HOME, the XDG folders and the locale at a private temporary folder so that no test
// reads or writes the user's real files; must run before the Qt application object exists.
// Returns the temporary home folder, which lives until the process ends.
QString isolateEnvironment();

// The temporary home folder made by isolateEnvironment().
QString testHome();

} // namespace cv::test
