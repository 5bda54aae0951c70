/*
 * Logs in to an XMPP server through libstrophe as a second account and sends chat messages from
 * it. connect() only starts the login; the library does its network work inside pump(), where the
 * connection handler sets the flag that isOnline() reports. The order is therefore connect(),
 * pump() until isOnline(), then sendChat() with more pumping so that the message leaves.
 */
#include "XmppPhone.h"

#include <strophe.h>

#include <QByteArray>

namespace cv::test
{

// Holds the texts as bytes for as long as the connection lives, so the pointers handed to the
// library stay valid.
struct XmppPhone::State {
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;
    bool online = false;
    QByteArray jid, password, host, caFile;
    quint16 port = 5222;
};

XmppPhone::XmppPhone(const QString& jid, const QString& password, const QString& host, quint16 port,
                     const QString& caFile)
    : m_state(std::make_unique<State>())
{
    xmpp_initialize();
    m_state->jid = jid.toUtf8();
    m_state->password = password.toUtf8();
    m_state->host = host.toUtf8();
    m_state->caFile = caFile.toLocal8Bit();
    m_state->port = port;
    m_state->ctx = xmpp_ctx_new(nullptr, nullptr);
    m_state->conn = xmpp_conn_new(m_state->ctx);
}

XmppPhone::~XmppPhone()
{
    // The connection belongs to the context, so it is released first.
    if (m_state->conn)
        xmpp_conn_release(m_state->conn);
    if (m_state->ctx)
        xmpp_ctx_free(m_state->ctx);
}

bool XmppPhone::connect()
{
    xmpp_conn_set_jid(m_state->conn, m_state->jid.constData());
    xmpp_conn_set_pass(m_state->conn, m_state->password.constData());
    xmpp_conn_set_cafile(m_state->conn, m_state->caFile.constData());
    return xmpp_connect_client(
               m_state->conn, m_state->host.constData(), m_state->port,
               [](xmpp_conn_t* conn, xmpp_conn_event_t event, int, xmpp_stream_error_t*,
                  void* userdata) {
                   auto* state = static_cast<State*>(userdata);
                   // Each event other than a completed connect, such as a disconnect or a failed
                   // login, clears the flag again.
                   state->online = event == XMPP_CONN_CONNECT;
                   if (state->online) {
                       xmpp_stanza_t* presence = xmpp_presence_new(state->ctx);
                       xmpp_send(conn, presence);
                       // Sending does not take over the stanza, so the sender's own reference is
                       // released here.
                       xmpp_stanza_release(presence);
                   }
               },
               m_state.get()) == XMPP_EOK;
}

bool XmppPhone::isOnline() const
{
    return m_state->online;
}

void XmppPhone::pump()
{
    // Waits at most one millisecond for network activity, so the caller's own event loop is hardly
    // delayed.
    xmpp_run_once(m_state->ctx, 1);
}

void XmppPhone::sendChat(const QString& to, const QString& text)
{
    xmpp_stanza_t* message =
        xmpp_message_new(m_state->ctx, "chat", to.toUtf8().constData(), nullptr);
    xmpp_message_set_body(message, text.toUtf8().constData());
    xmpp_send(m_state->conn, message);
    xmpp_stanza_release(message);
}

void XmppPhone::goOffline()
{
    // Only starts the closing of the stream; the disconnect event arrives during a later pump().
    xmpp_disconnect(m_state->conn);
}

} // namespace cv::test
