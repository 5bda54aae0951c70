#pragma once

class QUrl;

namespace cv
{

// Opens a web page in the user's browser; the product hands it to the desktop, tests record it.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // Answers whether the page was handed on.
    virtual bool openUrl(const QUrl& url) = 0;
};

} // namespace cv
