#pragma once

namespace cv
{

class OnlineEnvironment;

// Tells the user that the online database could not be reached and, when asked, opens the
// troubleshooting page of the maker's site (when that site is set).
void showConnectionAlert(const OnlineEnvironment& environment);

} // namespace cv
