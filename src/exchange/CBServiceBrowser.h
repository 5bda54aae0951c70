#pragma once

#include "exchange/CBMobileDevice.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

namespace cv::exchange
{

class ServiceDiscovery;

// The mobile apps announced on the local network, in the order they were found, one per service
// name; each gains its TXT record and address as they arrive and goes when its service goes.
class CBServiceBrowser : public QObject
{
    Q_OBJECT
public:
    static constexpr char kServiceType[] = "_pelmora._tcp.";
    static constexpr char kDomain[] = "local.";

    explicit CBServiceBrowser(ServiceDiscovery& discovery, QObject* parent = nullptr);

    // Starts browsing once; a second start only says so in the debug log.
    void start();
    void stop();
    bool isStarted() const { return m_started; }

    const std::vector<std::shared_ptr<CBMobileDevice>>& services() const { return m_services; }

signals:
    // The list or a device in it changed (found, removed, resolved, new TXT record).
    void servicesChanged();

private:
    void found(const QString& name);
    void removed(const QString& name);
    void txtChanged(const QString& name, const TxtRecord& txt);
    void resolved(const QString& name, const QString& hostName, const QHostAddress& address,
                  quint16 port);

    ServiceDiscovery& m_discovery;
    std::vector<std::shared_ptr<CBMobileDevice>> m_services;
    QHash<QString, std::shared_ptr<CBMobileDevice>> m_servicesDictionary;
    bool m_started = false;
};

} // namespace cv::exchange
