/*
 * Registers one service with the avahi daemon and keeps it registered while the object lives.
 * publish() builds what it needs in order, first the client on the Qt-backed poll, then the entry
 * group on that client, and keeps both for later calls. A repeated call empties the same group and
 * fills it again, so the new service replaces the old one. Each failure leaves avahi's text in
 * m_error.
 */
#include "platform/avahi/AvahiServicePublisher.h"

#include "platform/avahi/QtAvahiPoll.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

namespace cv::platform
{

namespace
{

void publisherClientCallback(AvahiClient*, AvahiClientState, void*)
{
}
void groupCallback(AvahiEntryGroup*, AvahiEntryGroupState, void*)
{
}

} // namespace

AvahiServicePublisher::AvahiServicePublisher(QObject* parent)
    : QObject(parent)
    , m_poll(std::make_unique<QtAvahiPoll>())
{
}

AvahiServicePublisher::~AvahiServicePublisher()
{
    // The group belongs to the client, so it goes first; m_poll outlives both, because members are
    // destroyed after this body.
    if (m_group)
        avahi_entry_group_free(m_group);
    if (m_client)
        avahi_client_free(m_client);
}

bool AvahiServicePublisher::publish(const QString& name, const QString& type, quint16 port,
                                    const exchange::TxtRecord& txt)
{
    int error = 0;
    if (!m_client)
        m_client = avahi_client_new(m_poll->poll(), AvahiClientFlags(0), publisherClientCallback,
                                    this, &error);
    if (!m_client) {
        m_error = QString::fromUtf8(avahi_strerror(error));
        return false;
    }
    if (!m_group)
        m_group = avahi_entry_group_new(m_client, groupCallback, this);
    if (!m_group) {
        m_error = QString::fromUtf8(avahi_strerror(avahi_client_errno(m_client)));
        return false;
    }
    avahi_entry_group_reset(m_group);
    AvahiStringList* list = nullptr;
    for (auto it = txt.begin(); it != txt.end(); ++it)
        list = avahi_string_list_add_pair_arbitrary(
            list, it.key().toUtf8().constData(),
            reinterpret_cast<const uint8_t*>(it.value().constData()), size_t(it.value().size()));
    // One final dot is dropped: "_http._tcp." becomes "_http._tcp".
    QString bareType = type;
    if (bareType.endsWith(u'.'))
        bareType.chop(1);
    const int added = avahi_entry_group_add_service_strlst(
        m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, AvahiPublishFlags(0), name.toUtf8().constData(),
        bareType.toUtf8().constData(), nullptr, nullptr, port, list);
    // The call above has already put the list into its request, so it is freed here whether or not
    // the service was added.
    avahi_string_list_free(list);
    if (added < 0 || avahi_entry_group_commit(m_group) < 0) {
        m_error = QString::fromUtf8(avahi_strerror(avahi_client_errno(m_client)));
        return false;
    }
    return true;
}

} // namespace cv::platform

#include "moc_AvahiServicePublisher.cpp"
