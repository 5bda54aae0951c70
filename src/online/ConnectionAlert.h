#pragma once

#include <QString>

namespace cv
{

class OnlineEnvironment;

// Tells the user that the online database could not be reached, and why (`failure`: what the
// request met, such as no address set or the connection refused), and when asked opens the
// troubleshooting page of the maker's site (when that site is set).
void showConnectionAlert(const OnlineEnvironment& environment, const QString& failure = {});

} // namespace cv
