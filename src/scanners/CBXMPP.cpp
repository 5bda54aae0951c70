/*
 * Runs an XMPP login on libstrophe and turns its events into link status and barcode
 * notifications. connectXMPP builds a Connection, and a repeating timer calls refreshEvents, which
 * lets the library work its socket and call the static handlers; these decode each stanza and pass
 * it to the client. Roster and presence events change m_roster and m_buddyList, and the status is
 * derived from the latter. Since the end of a connection is reported from inside a library
 * callback, the ended Connection is parked in m_finished and destroyed later. A failed login is
 * retried after a delay unless the server refused it.
 */
#include "scanners/CBXMPP.h"

#include "foundation/CBDebugger.h"
#include "model/core/NotificationCenter.h"
#include "scanners/CBSettingsManager.h"
#include "scanners/ScannerNames.h"

#include <strophe.h>

#include <QByteArray>

#include <csignal>
#include <cstring>

namespace cv::scanners
{

namespace
{

constexpr char kRosterNamespace[] = "jabber:iq:roster";
constexpr char kRosterQueryId[] = "roster1";

// The bare JID ("user@domain") of a full one, as the roster and the buddy list keep it.
QString bareJid(const char* jid)
{
    if (!jid)
        return {};
    QString text = QString::fromUtf8(jid);
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // For "User@Host/Phone" the slash is at index 9, which leaves "user@host". Lower case lets
    // lookups in m_roster match however the address was spelled.
    return (slash < 0 ? text : text.left(slash)).toLower();
}

void log(const QString& text)
{
    CV_DEBUG(text);
}

} // namespace

// One login: the library's context and connection, and what its events told so far. The library
// calls back into the client through it; `owner` is cleared before it goes, so events raised
// while the library closes it reach nobody.
struct CBXMPP::Connection {
    CBXMPP* owner = nullptr;
    xmpp_log_t logger{};
    xmpp_ctx_t* ctx = nullptr;
    xmpp_conn_t* conn = nullptr;
    QString ownJid;
    // Set by the connect event; it decides whether a later end counts as a disconnection or as a
    // failed attempt.
    bool established = false;
    // Set by the log handler and read when the attempt ends, where it rules out a retry.
    bool rejected = false;
    // From here on the object only waits to be destroyed, and connectXMPP may start another login.
    bool ended = false;

    Connection(CBXMPP* client)
        : owner(client)
    {
        // The library's own log carries the login's secrets: it is read only for the one line
        // that says the server refused the login, and never written anywhere.
        logger.handler = [](void* userdata, xmpp_log_level_t, const char* area, const char* msg) {
            auto* self = static_cast<Connection*>(userdata);
            if (!msg)
                return;
            if (std::strstr(msg, "auth failed") || std::strstr(msg, "Cannot authenticate") ||
                (area && std::strcmp(area, "auth") == 0 && std::strstr(msg, "fail")))
                self->rejected = true;
        };
        logger.userdata = this;
        ctx = xmpp_ctx_new(nullptr, &logger);
        conn = ctx ? xmpp_conn_new(ctx) : nullptr;
    }

    ~Connection()
    {
        owner = nullptr;
        // The connection was created in the context, so it has to go first.
        if (conn)
            xmpp_conn_release(conn);
        if (ctx)
            xmpp_ctx_free(ctx);
    }

    // The library holds the addresses of this object and of its logger, so a copy would leave it
    // pointing at the wrong one.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Takes over the caller's reference: the stanza is released here and must not be used
    // afterwards.
    void send(xmpp_stanza_t* stanza)
    {
        xmpp_send(conn, stanza);
        xmpp_stanza_release(stanza);
    }

    void requestRoster()
    {
        xmpp_stanza_t* iq = xmpp_iq_new(ctx, "get", kRosterQueryId);
        xmpp_stanza_t* query = xmpp_stanza_new(ctx);
        xmpp_stanza_set_name(query, "query");
        xmpp_stanza_set_ns(query, kRosterNamespace);
        xmpp_stanza_add_child(iq, query);
        // The parent took a reference of its own when the child was added, so this one is given
        // up.
        xmpp_stanza_release(query);
        send(iq);
    }

    // Asks for a contact's current presence. The reply, if one comes, arrives in onPresenceStanza,
    // which is how the buddy list fills again after onRoster has emptied it.
    void probe(const QString& user)
    {
        xmpp_stanza_t* presence = xmpp_presence_new(ctx);
        xmpp_stanza_set_type(presence, "probe");
        xmpp_stanza_set_to(presence, user.toUtf8().constData());
        send(presence);
    }

    void announcePresence() { send(xmpp_presence_new(ctx)); }

    static void onConnectionEvent(xmpp_conn_t*, xmpp_conn_event_t event, int error,
                                  xmpp_stream_error_t* streamError, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (!self->owner)
            return;
        if (event == XMPP_CONN_CONNECT) {
            self->established = true;
            // The address is known once the server has bound the session; the presence and roster
            // handlers compare senders with it.
            self->ownJid = bareJid(xmpp_conn_get_bound_jid(self->conn));
            // The handlers go in before the roster request goes out, so that its reply finds them
            // in place.
            xmpp_handler_add(self->conn, &Connection::onMessageStanza, nullptr, "message", nullptr,
                             self);
            xmpp_handler_add(self->conn, &Connection::onPresenceStanza, nullptr, "presence",
                             nullptr, self);
            xmpp_handler_add(self->conn, &Connection::onRosterStanza, kRosterNamespace, "iq",
                             nullptr, self);
            // Both lists are still empty here, so a fresh login reports status 3. The roster is
            // requested before presence is announced because onPresence ignores users the roster
            // does not hold.
            self->owner->onConnected();
            self->requestRoster();
            self->announcePresence();
            return;
        }
        // Further events about the same end are dropped, so one end gives one disconnection or one
        // failed attempt.
        if (self->ended)
            return;
        self->ended = true;
        if (self->established) {
            self->owner->onDisconnected();
            return;
        }
        // Later assignments win: the socket error, or the fixed text when it is 0, is the
        // fallback, the server's stream error text is more exact, and a refused login outranks
        // both.
        QString reason = error ? QString::fromLocal8Bit(std::strerror(error))
                               : QStringLiteral("the server closed the stream");
        if (streamError && streamError->text)
            reason = QString::fromUtf8(streamError->text);
        if (self->rejected)
            reason = QStringLiteral("SASL authentication failed.");
        self->owner->attemptFailed(reason, self->rejected);
    }

    static int onMessageStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        const char* type = xmpp_stanza_get_type(stanza);
        // Returning 1 keeps a handler installed; 0 would remove it after its first stanza.
        // Messages of type error report a failed delivery and carry no scan.
        if (!self->owner || (type && std::strcmp(type, "error") == 0))
            return 1;
        char* body = xmpp_message_get_body(stanza);
        // The library allocated the body, so it is copied and then freed through the same context.
        // A message without a body goes on as empty text, which onMessage drops by its length
        // test.
        const QString text = body ? QString::fromUtf8(body) : QString();
        if (body)
            xmpp_free(self->ctx, body);
        self->owner->onMessage(bareJid(xmpp_stanza_get_from(stanza)), text);
        return 1;
    }

    static int onPresenceStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (!self->owner)
            return 1;
        const QString user = bareJid(xmpp_stanza_get_from(stanza));
        // Presence of our own account, this session's included, must not pass for the phone app.
        if (user.isEmpty() || user == self->ownJid)
            return 1;
        const char* type = xmpp_stanza_get_type(stanza);
        // In XMPP, presence without a type means available.
        if (!type) {
            self->owner->onPresence(user, true);
        } else if (std::strcmp(type, "unavailable") == 0) {
            self->owner->onPresence(user, false);
        } else if (std::strcmp(type, "subscribe") == 0) {
            // Subscriptions are the phone app's service's business, not the desktop's.
            log(QStringLiteral("XMPP: onSubscriptionRequest"));
        }
        return 1;
    }

    static int onRosterStanza(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata)
    {
        auto* self = static_cast<Connection*>(userdata);
        if (!self->owner)
            return 1;
        const char* type = xmpp_stanza_get_type(stanza);
        xmpp_stanza_t* query = xmpp_stanza_get_child_by_name(stanza, "query");
        if (!type || !query)
            return 1;
        const bool push = std::strcmp(type, "set") == 0;
        if (!push && std::strcmp(type, "result") != 0)
            return 1;
        if (push) {
            // A push must come from our own account, and is answered.
            const char* from = xmpp_stanza_get_from(stanza);
            // A push without a sender stands for our own account, so only a differing sender is
            // turned away.
            if (from && bareJid(from) != self->ownJid)
                return 1;
            // The answer repeats the id of the push so that the server can match the two.
            xmpp_stanza_t* answer = xmpp_iq_new(self->ctx, "result", xmpp_stanza_get_id(stanza));
            self->send(answer);
        }
        QStringList contacts;
        for (xmpp_stanza_t* item = xmpp_stanza_get_children(query); item;
             item = xmpp_stanza_get_next(item)) {
            const char* name = xmpp_stanza_get_name(item);
            // Text nodes, such as white space between the items, have no name.
            if (!name || std::strcmp(name, "item") != 0)
                continue;
            const char* subscription = xmpp_stanza_get_attribute(item, "subscription");
            const QString jid = bareJid(xmpp_stanza_get_attribute(item, "jid"));
            if (jid.isEmpty())
                continue;
            if (push && subscription && std::strcmp(subscription, "remove") == 0)
                contacts.append(QLatin1Char('-') + jid);
            else
                contacts.append(jid);
        }
        // The empty first entry tells onRoster to replace its set. A full roster with one contact
        // becomes ["", "user@host"], and an empty one is still [""], which clears the set; a push
        // that removes the contact is ["-user@host"].
        self->owner->onRoster(push ? contacts : (QStringList() << QString() << contacts));
        return 1;
    }
};

CBXMPP::CBXMPP(model::NotificationCenter& notifications, CBSettingsManager& settings,
               Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , m_notifications(notifications)
    , m_settings(settings)
    , m_scheduler(scheduler)
{
    // The library writes to its socket with write(): a server that closed the connection would
    // otherwise end the whole program with SIGPIPE instead of a disconnection event.
    std::signal(SIGPIPE, SIG_IGN);
    xmpp_initialize();
}

CBXMPP::~CBXMPP()
{
    // The timers and the pending retry stop first, since their callbacks use this object and its
    // connections.
    stopTimers();
    m_retry.cancel();
    m_connection.reset();
    m_finished.reset();
}

bool CBXMPP::isConnected() const
{
    // Between the end event and the close of that pump, m_connection is still set although its
    // connection has ended, hence the separate test.
    return m_connection && m_connection->established && !m_connection->ended &&
           xmpp_conn_is_connected(m_connection->conn);
}

void CBXMPP::connectXMPP()
{
    // A login under way or established is kept; one that has ended but not yet been freed is
    // replaced below.
    if (m_connection && !m_connection->ended)
        return;
    const QString id = m_settings.buddyId();
    if (id.isEmpty() || !m_server.isSet())
        return;
    // A retry still pending would otherwise fire after this attempt has begun.
    m_retry.cancel();
    releaseConnection();
    auto connection = std::make_unique<Connection>(this);
    if (!connection->conn) {
        attemptFailed(QStringLiteral("the XMPP library could not start"), false);
        return;
    }
    const QByteArray jid = QStringLiteral("%1-buddy@%2").arg(id, m_server.domain).toUtf8();
    const QByteArray password = id.toUtf8();
    xmpp_conn_set_jid(connection->conn, jid.constData());
    xmpp_conn_set_pass(connection->conn, password.constData());
    // With this flag the library gives up the connection when TLS cannot be set up, instead of
    // logging in over plain text.
    xmpp_conn_set_flags(connection->conn, XMPP_CONN_FLAG_MANDATORY_TLS);
    if (!m_server.caFile.isEmpty())
        xmpp_conn_set_cafile(connection->conn, m_server.caFile.toLocal8Bit().constData());
    // The domain names the account and the host the machine to reach; with no host set, the domain
    // serves as both.
    const QByteArray host = (m_server.host.isEmpty() ? m_server.domain : m_server.host).toUtf8();
    if (xmpp_connect_client(connection->conn, host.constData(), m_server.port,
                            &Connection::onConnectionEvent, connection.get()) != XMPP_EOK) {
        connection->ended = true;
        // Parked here, it is freed by the next pump or by the next connectXMPP, whichever comes
        // first.
        m_finished = std::move(connection);
        attemptFailed(QStringLiteral("could not reach %1").arg(QString::fromUtf8(host)), false);
        return;
    }
    m_connection = std::move(connection);
    // The login runs in the library's events: pump them from now on.
    m_timer = m_scheduler.repeating(kPumpInterval, [this] { refreshEvents(); });
}

void CBXMPP::disconnectXMPP()
{
    // This only begins the close. The pump has to keep running until the library reports the end,
    // so nothing is freed here.
    if (m_connection && !m_connection->ended)
        xmpp_disconnect(m_connection->conn);
}

void CBXMPP::updateStatus(int status)
{
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    postStatus(status);
}

// Announces a status without comparing or recording it. attemptFailed depends on this to repeat
// status 2 for each failed try, where updateStatus would drop the second one.
void CBXMPP::postStatus(int status)
{
    emit statusChanged(status);
    m_notifications.post(QString::fromLatin1(kSkarpScannerChangeStatus), this,
                         {{QString::fromLatin1(kObjectKey), status}});
}

void CBXMPP::startTimers()
{
    m_timer = m_scheduler.repeating(kPumpInterval, [this] { refreshEvents(); });
    m_keepAliveTimer = m_scheduler.repeating(m_pingInterval, [this] { keepAlivePing(); });
}

void CBXMPP::stopTimers()
{
    m_timer.cancel();
    m_keepAliveTimer.cancel();
}

void CBXMPP::refreshEvents()
{
    // Freed at the start of a pump, when the library is not running: destroying it inside its own
    // event would make the library return into freed memory. An end seen in one pump is thus
    // parked there, and the next pump frees it, finds nothing left and cancels the timer.
    m_finished.reset();
    // A timeout of 0 handles what is ready and returns, so the main thread does not wait on the
    // socket.
    if (m_connection && m_connection->ctx)
        xmpp_run_once(m_connection->ctx, 0);
    if (m_connection && m_connection->ended) {
        // The connection ended inside its own event: it goes at the next pump, which also ends.
        m_finished = std::move(m_connection);
    } else if (!m_connection && !m_finished) {
        m_timer.cancel();
    }
}

void CBXMPP::keepAlivePing()
{
    if (!isConnected())
        return;
    // XMPP allows white space between stanzas, so one space makes traffic on the connection
    // without calling for an answer.
    xmpp_send_raw(m_connection->conn, " ", 1);
    ++m_keepAlivesSent;
}

void CBXMPP::attemptFailed(const QString& reason, bool rejected)
{
    log(QStringLiteral("Connection failed: %1").arg(reason));
    // Neither value is recorded: the status stays what it was.
    postStatus(kDisconnected);
    // The same ID would be refused again, so no retry follows; listeners get status 2 and then 5.
    if (rejected) {
        postStatus(kWrongSkarpId);
        return;
    }
    m_retry = m_scheduler.singleShot(m_retryDelay, [this] {
        log(QStringLiteral("Trying to reconnect"));
        // The ID and the server are read afresh, so a change made during the delay counts for this
        // try.
        connectXMPP();
    });
}

void CBXMPP::releaseConnection()
{
    m_connection.reset();
    m_finished.reset();
}

void CBXMPP::onConnected()
{
    log(QStringLiteral("XMPP: onConnected"));
    updateStatus(derivedStatus());
    stopTimers();
    startTimers();
}

void CBXMPP::onDisconnected()
{
    log(QStringLiteral("XMPP: onDisconnected"));
    // Only the keep-alive stops, as the pump is still needed to free the ended connection.
    m_keepAliveTimer.cancel();
    m_buddyList.clear();
    m_roster.clear();
    updateStatus(kDisconnected);
}

void CBXMPP::onRoster(const QStringList& contacts)
{
    // A full roster starts with an empty marker; a push names changed entries, "-" for removed.
    if (!contacts.isEmpty() && contacts.first().isEmpty()) {
        m_roster.clear();
        for (qsizetype i = 1; i < contacts.size(); ++i)
            m_roster.insert(contacts.at(i));
    } else {
        for (const QString& contact : contacts) {
            if (contact.startsWith(QLatin1Char('-')))
                m_roster.remove(contact.mid(1));
            else
                m_roster.insert(contact);
        }
    }
    log(QStringLiteral("XMPP: onSync"));
    // Availability is rebuilt from the answers to the probes: after a roster event the status
    // falls to 3 and returns to 1 once a contact replies as available.
    m_buddyList.clear();
    if (m_connection)
        for (const QString& contact : std::as_const(m_roster))
            m_connection->probe(contact);
    updateStatus(derivedStatus());
}

void CBXMPP::onPresence(const QString& user, bool available)
{
    log(QStringLiteral("XMPP: onPresence"));
    if (available) {
        // Only the account's own contacts count as the phone app.
        if (!m_roster.contains(user))
            return;
        m_buddyList.append(user);
        log(QStringLiteral("XMPP: User %1 Online").arg(user));
    } else if (m_buddyList.contains(user)) {
        log(QStringLiteral("XMPP: User %1 Offline").arg(user));
        // Repeated available presence may have added the user several times; removing every copy
        // lets one offline presence suffice. When the list becomes empty, the status goes from 1
        // to 3.
        m_buddyList.removeAll(user);
    }
    updateStatus(derivedStatus());
}

void CBXMPP::onMessage(const QString& from, const QString& text)
{
    log(QStringLiteral("XMPP: onMessageIn: %1").arg(text));
    // Only the phone app, a contact of the account, scans; a text of one character (the line
    // end alone) carries no barcode.
    if (!m_roster.contains(from) || text.size() < 2)
        return;
    // The last character is taken to be the line end: "12345" followed by a newline has six
    // characters and is posted as "12345". The length test above leaves at least one character.
    m_notifications.post(QString::fromLatin1(kSkarpScannerMessage), this,
                         {{QString::fromLatin1(kObjectKey), text.chopped(1)}});
}

} // namespace cv::scanners

#include "moc_CBXMPP.cpp"
