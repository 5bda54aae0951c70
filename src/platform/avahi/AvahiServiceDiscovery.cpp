/*
 * Browses for network services through the Avahi client library and reports what it finds as Qt
 * signals. The C callbacks receive the object as their user data and forward to browsed() and
 * resolvedService(). Each new service starts a resolver of its own, whose answer supplies host,
 * address, port and TXT record. The client is created at the first browse and kept until
 * destruction, while the browser is replaced at each browse.
 */
#include "platform/avahi/AvahiServiceDiscovery.h"

#include "platform/avahi/QtAvahiPoll.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/address.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

using namespace Qt::StringLiterals;

namespace cv::platform
{

namespace
{

// Client state changes trigger nothing here; errors are read where a call or an event reports
// them.
void clientCallback(AvahiClient*, AvahiClientState, void*)
{
}

void browseCallback(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                    AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                    AvahiLookupResultFlags, void* userdata)
{
    static_cast<AvahiServiceDiscovery*>(userdata)->browsed(interface, protocol, event, name, type,
                                                           domain);
}

void resolveCallback(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                     AvahiResolverEvent event, const char* name, const char*, const char*,
                     const char* hostName, const AvahiAddress* address, uint16_t port,
                     AvahiStringList* txt, AvahiLookupResultFlags, void* userdata)
{
    static_cast<AvahiServiceDiscovery*>(userdata)->resolvedService(event, name, hostName, address,
                                                                   port, txt);
    // One answer is enough, found or failed, so the resolver ends here. It is freed last because
    // the name, address and TXT list passed in belong to Avahi and must be read first.
    avahi_service_resolver_free(resolver);
}

exchange::TxtRecord txtRecordOf(const AvahiStringList* list)
{
    exchange::TxtRecord record;
    // The cast is needed because Avahi's list functions take a non-const pointer; the list is not
    // changed.
    for (auto* item = const_cast<AvahiStringList*>(list); item;
         item = avahi_string_list_get_next(item)) {
        char* key = nullptr;
        char* value = nullptr;
        size_t size = 0;
        // An item that cannot be split is left out. Otherwise key and value are fresh allocations,
        // which this loop must free.
        if (avahi_string_list_get_pair(item, &key, &value, &size) != 0)
            continue;
        // The size is passed along because a value may hold zero bytes. "a=12" gives key "a" with
        // two bytes, while "a" without an equals sign gives a null value, stored as an empty
        // array.
        record.insert(QString::fromUtf8(key),
                      value ? QByteArray(value, qsizetype(size)) : QByteArray());
        avahi_free(key);
        avahi_free(value);
    }
    return record;
}

} // namespace

AvahiServiceDiscovery::AvahiServiceDiscovery(QObject* parent)
    : exchange::ServiceDiscovery(parent)
    , m_poll(std::make_unique<QtAvahiPoll>())
{
}

AvahiServiceDiscovery::~AvahiServiceDiscovery()
{
    // Order matters: the browser goes before its client, and the client before m_poll, which it
    // uses for its events and which is destroyed only after this body.
    stop();
    if (m_client)
        avahi_client_free(m_client);
}

bool AvahiServiceDiscovery::browse(const QString& type, const QString& domain)
{
    // After a failure m_client stays null, so the next call tries again.
    if (!m_client) {
        int error = 0;
        m_client =
            avahi_client_new(m_poll->poll(), AvahiClientFlags(0), clientCallback, this, &error);
        if (!m_client) {
            emit browseFailed(QString::fromUtf8(avahi_strerror(error)));
            return false;
        }
    }
    // At most one browser exists at a time; a new browse ends the previous one.
    stop();
    // The type and domain are given with the trailing dot of their DNS form.
    QString bareType = type;
    // Just one dot is cut: "_demo._tcp." becomes "_demo._tcp", and "local." becomes "local".
    if (bareType.endsWith(u'.'))
        bareType.chop(1);
    QString bareDomain = domain;
    if (bareDomain.endsWith(u'.'))
        bareDomain.chop(1);
    // Listens on every interface, but over IPv4 only. The temporary UTF-8 strings live until the
    // call returns.
    m_browser = avahi_service_browser_new(
        m_client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, bareType.toUtf8().constData(),
        bareDomain.toUtf8().constData(), AvahiLookupFlags(0), browseCallback, this);
    if (!m_browser) {
        emit browseFailed(QString::fromUtf8(avahi_strerror(avahi_client_errno(m_client))));
        return false;
    }
    return true;
}

void AvahiServiceDiscovery::stop()
{
    if (m_browser) {
        avahi_service_browser_free(m_browser);
        m_browser = nullptr;
    }
}

void AvahiServiceDiscovery::browsed(int interface, int protocol, int event, const char* name,
                                    const char* type, const char* domain)
{
    switch (AvahiBrowserEvent(event)) {
    case AVAHI_BROWSER_NEW:
        // Announced before resolving starts, so listeners know the name before its details or a
        // failure arrive. Avahi reports per interface, so a service seen on two of them is
        // announced twice.
        emit serviceFound(QString::fromUtf8(name));
        if (!avahi_service_resolver_new(m_client, interface, protocol, name, type, domain,
                                        AVAHI_PROTO_INET, AvahiLookupFlags(0), resolveCallback,
                                        this))
            emit resolveFailed(QString::fromUtf8(name),
                               QString::fromUtf8(avahi_strerror(avahi_client_errno(m_client))));
        break;
    case AVAHI_BROWSER_REMOVE:
        emit serviceRemoved(QString::fromUtf8(name));
        break;
    case AVAHI_BROWSER_FAILURE:
        emit browseFailed(QString::fromUtf8(avahi_strerror(avahi_client_errno(m_client))));
        break;
    // The remaining events only tell how far the browse has come, not of a service.
    default:
        break;
    }
}

void AvahiServiceDiscovery::resolvedService(int event, const char* name, const char* hostName,
                                            const void* address, quint16 port, const void* txt)
{
    const QString service = QString::fromUtf8(name);
    // On failure the address and TXT list are not valid, so this returns before touching them.
    if (AvahiResolverEvent(event) != AVAHI_RESOLVER_FOUND) {
        emit resolveFailed(service,
                           QString::fromUtf8(avahi_strerror(avahi_client_errno(m_client))));
        return;
    }
    char text[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(text, sizeof text, static_cast<const AvahiAddress*>(address));
    // The TXT record goes out first, so a listener already has it when the address and port
    // arrive.
    emit txtRecordChanged(service, txtRecordOf(static_cast<const AvahiStringList*>(txt)));
    emit serviceResolved(service, QString::fromUtf8(hostName),
                         QHostAddress(QString::fromLatin1(text)), port);
}

} // namespace cv::platform

#include "moc_AvahiServiceDiscovery.cpp"
