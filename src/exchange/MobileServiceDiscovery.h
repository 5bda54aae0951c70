#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QString>

namespace cv::exchange
{

// A TXT record: key to value bytes.
using TxtRecord = QMap<QString, QByteArray>;

// Service discovery on the local network (DNS-SD), as the mobile export needs it: browse one
// service type, follow each service's TXT record and resolve it to an address. The product uses
// the avahi daemon; unit tests announce services by hand. Signals arrive on the thread that made
// the object (the main thread).
class ServiceDiscovery : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ServiceDiscovery() override = default;

    // Starts browsing; every service found is followed (TXT and address) until it is removed.
    // False, with browseFailed() emitted, when browsing cannot start.
    virtual bool browse(const QString& type, const QString& domain) = 0;
    virtual void stop() = 0;

signals:
    void serviceFound(const QString& name);
    void serviceRemoved(const QString& name);
    void txtRecordChanged(const QString& name, const cv::exchange::TxtRecord& txt);
    void serviceResolved(const QString& name, const QString& hostName, const QHostAddress& address,
                         quint16 port);
    void resolveFailed(const QString& name, const QString& error);
    void browseFailed(const QString& error);
};

} // namespace cv::exchange
