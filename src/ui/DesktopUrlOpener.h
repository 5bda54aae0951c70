#pragma once

#include "foundation/UrlOpener.h"

namespace cv
{

// The product's UrlOpener: hands the address to the desktop's web browser.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override;
};

} // namespace cv
