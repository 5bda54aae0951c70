/*
 * Checks that an address can be fetched over the web and joins a host setting to a path.
 */
#include "online/OnlineAddress.h"

namespace cv::OnlineAddress
{

bool isWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString onHost(const QString& hostSetting, const QString& path)
{
    QString base = hostSetting.trimmed();
    if (base.isEmpty() || !isWebAddress(QUrl(base, QUrl::StrictMode)))
        return {};
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

} // namespace cv::OnlineAddress
