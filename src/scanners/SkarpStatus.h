#pragma once

#include <QString>

#include <optional>

namespace cv::scanners
{

// How the phone link window shows a link status: the text, the icon's name and whether scanning
// is possible (server reached). Nothing for a status the window does not know, which leaves it
// as it was.
struct SkarpStatusDisplay {
    QString connectionStatus;
    QString icon;
    bool scanEnabled = false;
};

std::optional<SkarpStatusDisplay> skarpStatusDisplay(int status);

} // namespace cv::scanners
