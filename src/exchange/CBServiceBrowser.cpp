#include "exchange/CBServiceBrowser.h"

#include "foundation/CBDebugger.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::exchange
{

CBServiceBrowser::CBServiceBrowser(ServiceDiscovery& discovery, QObject* parent)
    : QObject(parent)
    , m_discovery(discovery)
{
    connect(&discovery, &ServiceDiscovery::serviceFound, this, &CBServiceBrowser::found);
    connect(&discovery, &ServiceDiscovery::serviceRemoved, this, &CBServiceBrowser::removed);
    connect(&discovery, &ServiceDiscovery::txtRecordChanged, this, &CBServiceBrowser::txtChanged);
    connect(&discovery, &ServiceDiscovery::serviceResolved, this, &CBServiceBrowser::resolved);
    connect(&discovery, &ServiceDiscovery::resolveFailed, this,
            [](const QString& name, const QString& error) {
                CBDebugger::addDebug(u"NOT resolved: '%1' error: %2"_s.arg(name, error));
            });
    connect(&discovery, &ServiceDiscovery::browseFailed, this, [](const QString& error) {
        CBDebugger::addDebug(
            u"NOT searched: %1 error: %2"_s.arg(QLatin1StringView(kServiceType), error));
    });
}

void CBServiceBrowser::start()
{
    if (m_started) {
        CBDebugger::addDebug(u"Bonjour browser already started!"_s);
        return;
    }
    CBDebugger::addDebug(u"Starting bonjour browser"_s);
    m_started = m_discovery.browse(QString::fromLatin1(kServiceType), QString::fromLatin1(kDomain));
}

void CBServiceBrowser::stop()
{
    CBDebugger::addDebug(u"Stopping bonjour browser"_s);
    m_discovery.stop();
    m_started = false;
}

void CBServiceBrowser::found(const QString& name)
{
    CBDebugger::addDebug(u"found service: '%1'"_s.arg(name));
    if (m_servicesDictionary.contains(name))
        return;
    auto device = std::make_shared<CBMobileDevice>(name);
    m_servicesDictionary.insert(name, device);
    m_services.push_back(device);
    emit servicesChanged();
}

void CBServiceBrowser::removed(const QString& name)
{
    CBDebugger::addDebug(u"removed service: '%1'"_s.arg(name));
    const auto device = m_servicesDictionary.take(name);
    if (!device)
        return;
    m_services.erase(std::remove(m_services.begin(), m_services.end(), device), m_services.end());
    emit servicesChanged();
}

void CBServiceBrowser::txtChanged(const QString& name, const TxtRecord& txt)
{
    CBDebugger::addDebug(u"TXT Data updated: %1"_s.arg(name));
    if (const auto device = m_servicesDictionary.value(name)) {
        device->setTxtRecord(txt);
        emit servicesChanged();
    }
}

void CBServiceBrowser::resolved(const QString& name, const QString& hostName,
                                const QHostAddress& address, quint16 port)
{
    CBDebugger::addDebug(u"resolved: '%1'"_s.arg(name));
    if (const auto device = m_servicesDictionary.value(name)) {
        device->setResolved(hostName, address, port);
        emit servicesChanged();
    }
}

} // namespace cv::exchange

#include "moc_CBServiceBrowser.cpp"
