#pragma once

#include "exchange/MobileServiceDiscovery.h"

#include <QStringList>

namespace cv::test
{

// Service discovery driven by the test: it announces, describes, resolves and removes services
// by hand, as the network would.
class FakeServiceDiscovery : public exchange::ServiceDiscovery
{
public:
    bool browse(const QString& type, const QString& domain) override
    {
        browsed << type + u' ' + domain;
        if (failBrowse) {
            emit browseFailed(QStringLiteral("no daemon"));
            return false;
        }
        return true;
    }
    void stop() override { ++stops; }

    void announce(const QString& name) { emit serviceFound(name); }
    void describe(const QString& name, const exchange::TxtRecord& txt)
    {
        emit txtRecordChanged(name, txt);
    }
    void resolve(const QString& name, const QString& host, quint16 port)
    {
        emit serviceResolved(name, host, QHostAddress::LocalHost, port);
    }
    void remove(const QString& name) { emit serviceRemoved(name); }

    QStringList browsed;
    int stops = 0;
    bool failBrowse = false;
};

} // namespace cv::test
