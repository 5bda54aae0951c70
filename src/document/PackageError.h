#pragma once

#include <QString>

namespace cv::document
{

// A failure the user can act on: what failed and on which file, what to do about it, and the
// technical detail that goes to the log only.
struct PackageError {
    QString message;
    QString suggestion;
    QString detail;
};

} // namespace cv::document
