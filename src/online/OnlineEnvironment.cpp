/*
 * Holds references to services it does not own, and picks the clock and the folder at each call,
 * so a later setClock() or setTemporaryFolder() takes effect at once.
 */
#include "online/OnlineEnvironment.h"

#include <QDir>

namespace cv
{

OnlineEnvironment::OnlineEnvironment(QNetworkAccessManager& network, const OnlineSettings& settings,
                                     Alerts& alerts, UrlOpener& urlOpener)
    : m_network(network)
    , m_settings(settings)
    , m_alerts(alerts)
    , m_urlOpener(urlOpener)
{
}

QDateTime OnlineEnvironment::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString OnlineEnvironment::temporaryFolder() const
{
    return m_temporaryFolder.isEmpty() ? QDir::tempPath() : m_temporaryFolder;
}

} // namespace cv
