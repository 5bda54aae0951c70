#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace cv
{

class Alerts;
class OnlineSettings;
class UrlOpener;

// Bounds of every HTTP exchange with the online database and its image hosts.
struct TransportLimits {
    // A request that has not finished by then ends as timed out.
    std::chrono::milliseconds timeout{std::chrono::seconds(30)};
    // Replies are small XML documents; anything larger is refused rather than held in memory.
    qint64 maxReplyBytes = 8 * 1024 * 1024;
    // Cover images.
    qint64 maxImageBytes = 20 * 1024 * 1024;
};

// What queries and downloads need from the application: the network, the settings, the user
// (alerts and the browser), limits, the clock and the folder for downloaded files. It is made once
// by the owner of the queries and must outlive them. Queries use the network manager on its own
// thread only.
class OnlineEnvironment
{
public:
    using Clock = std::function<QDateTime()>;

    OnlineEnvironment(QNetworkAccessManager& network, const OnlineSettings& settings,
                      Alerts& alerts, UrlOpener& urlOpener);

    QNetworkAccessManager& network() const { return m_network; }
    const OnlineSettings& settings() const { return m_settings; }
    Alerts& alerts() const { return m_alerts; }
    UrlOpener& urlOpener() const { return m_urlOpener; }

    const TransportLimits& limits() const { return m_limits; }
    void setLimits(const TransportLimits& limits) { m_limits = limits; }

    // The current local time, or the injected clock's.
    QDateTime now() const;
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Folder of downloaded images until they are taken over; the system's temporary folder unless
    // set.
    QString temporaryFolder() const;
    void setTemporaryFolder(const QString& folder) { m_temporaryFolder = folder; }

private:
    QNetworkAccessManager& m_network;
    const OnlineSettings& m_settings;
    Alerts& m_alerts;
    UrlOpener& m_urlOpener;
    TransportLimits m_limits;
    Clock m_clock;
    QString m_temporaryFolder;
};

} // namespace cv
