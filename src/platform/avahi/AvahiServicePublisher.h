#pragma once

#include "exchange/MobileServiceDiscovery.h"

#include <QObject>

#include <memory>

struct AvahiClient;
struct AvahiEntryGroup;

namespace cv::platform
{

class QtAvahiPoll;

// Announces one service through the avahi daemon until it is destroyed: how the fake mobile app
// makes itself known, standalone and in the integration test.
class AvahiServicePublisher final : public QObject
{
    Q_OBJECT
public:
    explicit AvahiServicePublisher(QObject* parent = nullptr);
    ~AvahiServicePublisher() override;

    // False with error() when the daemon cannot be reached or refuses the service.
    bool publish(const QString& name, const QString& type, quint16 port,
                 const exchange::TxtRecord& txt);
    QString error() const { return m_error; }

private:
    std::unique_ptr<QtAvahiPoll> m_poll;
    AvahiClient* m_client = nullptr;
    AvahiEntryGroup* m_group = nullptr;
    QString m_error;
};

} // namespace cv::platform
