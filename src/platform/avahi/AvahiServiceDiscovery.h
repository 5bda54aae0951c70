#pragma once

#include "exchange/MobileServiceDiscovery.h"

#include <memory>

struct AvahiClient;
struct AvahiServiceBrowser;

namespace cv::platform
{

class QtAvahiPoll;

// Browsing and resolving through the avahi daemon over D-Bus, IPv4 only. Without a daemon
// browse() fails with the reason, and nothing is listed.
class AvahiServiceDiscovery final : public exchange::ServiceDiscovery
{
    Q_OBJECT
public:
    explicit AvahiServiceDiscovery(QObject* parent = nullptr);
    ~AvahiServiceDiscovery() override;

    bool browse(const QString& type, const QString& domain) override;
    void stop() override;

    // Called from avahi's callbacks.
    void browsed(int interface, int protocol, int event, const char* name, const char* type,
                 const char* domain);
    void resolvedService(int event, const char* name, const char* hostName, const void* address,
                         quint16 port, const void* txt);

private:
    std::unique_ptr<QtAvahiPoll> m_poll;
    AvahiClient* m_client = nullptr;
    AvahiServiceBrowser* m_browser = nullptr;
};

} // namespace cv::platform
