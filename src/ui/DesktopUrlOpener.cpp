#include "ui/DesktopUrlOpener.h"

#include "foundation/CBDebugger.h"

#include <QDesktopServices>

namespace cv
{

bool DesktopUrlOpener::openUrl(const QUrl& url)
{
    // Only web addresses: a link text must never start a local program or open a local file.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("mailto"))) {
        CV_DEBUG(QStringLiteral("Refused to open %1").arg(url.toString()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

} // namespace cv
