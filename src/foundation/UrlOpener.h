#pragma once

#include <QUrl>

namespace cv
{

// Opens web addresses in the user's web browser. The product hands them to the desktop; tests
// record them instead of starting a browser.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // False when the address is empty or invalid, or the desktop refused it.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace cv
