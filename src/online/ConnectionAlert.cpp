#include "online/ConnectionAlert.h"

#include "foundation/ProductNames.h"
#include "online/Alerts.h"
#include "online/OnlineAddress.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/UrlOpener.h"

#include <QUrl>

namespace cv
{

void showConnectionAlert(const OnlineEnvironment& environment)
{
    const Alert alert{
        QStringLiteral("Internet Connection Error"),
        QStringLiteral(
            "Can't connect to the internet. Maybe a firewall is blocking this program's access?"),
        {QStringLiteral("Check our trouble shooting guide here"), QStringLiteral("OK")}};
    if (environment.alerts().runModal(alert) != 0)
        return;
    const QString page = OnlineAddress::onHost(
        environment.settings().makerSite(), QStringLiteral("/%1/manual/topic/connection-problems")
                                                .arg(ProductNames::applicationName().toLower()));
    if (!page.isEmpty())
        environment.urlOpener().openUrl(QUrl(page));
}

} // namespace cv
