/*
 * Maps a phone link status number to the text, icon name and scan flag to show, through a plain
 * switch that keeps no state.
 */
#include "scanners/SkarpStatus.h"

namespace cv::scanners
{

std::optional<SkarpStatusDisplay> skarpStatusDisplay(int status)
{
    const QString inactive = QStringLiteral("icon_status_inactive");
    switch (status) {
    case 0:
        return SkarpStatusDisplay{QStringLiteral("Not Connected"), inactive, false};
    case 1:
        return SkarpStatusDisplay{QStringLiteral("Connected to Skarp"),
                                  QStringLiteral("icon_status_active"), true};
    case 2:
        return SkarpStatusDisplay{QStringLiteral("Disconnected"), inactive, false};
    case 3:
        return SkarpStatusDisplay{QStringLiteral("Connected to Server"),
                                  QStringLiteral("icon_status_half"), true};
    case 4:
        return SkarpStatusDisplay{QStringLiteral("Connection Failed"), inactive, false};
    case 5:
        return SkarpStatusDisplay{QStringLiteral("Wrong Skarp ID"), inactive, false};
    // An empty result, not a default display, lets the caller tell an unknown number such as 6
    // from status 0 and keep what it shows.
    default:
        return std::nullopt;
    }
}

} // namespace cv::scanners
