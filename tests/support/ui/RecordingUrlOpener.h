#pragma once

#include "foundation/UrlOpener.h"

#include <QList>

namespace cv::test
{

// Keeps the addresses it is asked to open instead of starting a browser.
class RecordingUrlOpener final : public UrlOpener
{
public:
    bool openUrl(const QUrl& url) override
    {
        if (url.isEmpty() || !url.isValid())
            return false;
        m_opened.append(url);
        return true;
    }

    const QList<QUrl>& opened() const { return m_opened; }

private:
    QList<QUrl> m_opened;
};

} // namespace cv::test
