#pragma once

#include "foundation/Scheduler.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace cv::model
{
class NotificationCenter;
}

namespace cv::scanners
{

class CBSettingsManager;

// Where the phone link's XMPP server is: the account domain, the address to connect to, the port
// and, for a server whose certificate no public authority signed, the certificate to trust.
struct XmppServer {
    QString domain;
    QString host;
    quint16 port = 5222;
    QString caFile;

    bool isSet() const { return !domain.isEmpty(); }
};

// The desktop side of the Skarp phone link: it logs in as "<ID>-buddy" with the stored Skarp ID,
// follows the presence of the phone app in the account's roster to derive the link status, and
// turns every chat message from a roster contact into a scanned barcode. Everything runs on the
// main thread: the library's events are pumped by a timer, keep-alives and retries are timers too,
// so the notifications reach the windows where they live.
//
// Status: 0 not connected, 1 phone app online, 2 disconnected, 3 server only, 4 failed (never
// posted), 5 wrong Skarp ID (posted, not recorded).
class CBXMPP final : public QObject
{
    Q_OBJECT
public:
    enum Status {
        kNotConnected = 0,
        kPhoneOnline = 1,
        kDisconnected = 2,
        kServerOnly = 3,
        kConnectionFailed = 4,
        kWrongSkarpId = 5,
    };

    static constexpr std::chrono::milliseconds kRetryDelay{5000};
    static constexpr std::chrono::milliseconds kPingInterval{60000};
    // The library's events are read this often; a scan shows at once rather than a second later.
    static constexpr std::chrono::milliseconds kPumpInterval{100};

    // The center, the settings and the scheduler must outlive the client.
    CBXMPP(model::NotificationCenter& notifications, CBSettingsManager& settings,
           Scheduler& scheduler, QObject* parent = nullptr);
    ~CBXMPP() override;

    void setServer(const XmppServer& server) { m_server = server; }
    const XmppServer& server() const { return m_server; }
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    void setPingInterval(std::chrono::milliseconds interval) { m_pingInterval = interval; }

    // Logs in with the stored Skarp ID; nothing when connected or connecting, when no ID is
    // stored or no server is set.
    void connectXMPP();
    // Ends the connection; the disconnection event then reports status 2.
    void disconnectXMPP();

    bool isConnected() const;
    bool isConnecting() const { return m_connection != nullptr && !isConnected(); }
    int currentStatus() const { return m_lastStatus; }
    // The roster contacts reported available now (a contact may appear more than once).
    const QStringList& buddyList() const { return m_buddyList; }
    // Whitespace keep-alives sent so far.
    int keepAlivesSent() const { return m_keepAlivesSent; }

    // Records the status and posts kSkarpScannerChangeStatus when it changed.
    void updateStatus(int status);

signals:
    void statusChanged(int status);

private:
    struct Connection;
    friend struct Connection;

    void startTimers();
    void stopTimers();
    void refreshEvents();
    void keepAlivePing();
    void postStatus(int status);
    void attemptFailed(const QString& reason, bool rejected);
    void releaseConnection();
    int derivedStatus() const { return m_buddyList.isEmpty() ? kServerOnly : kPhoneOnline; }

    // The library's events, already decoded.
    void onConnected();
    void onDisconnected();
    void onRoster(const QStringList& contacts);
    void onPresence(const QString& user, bool available);
    void onMessage(const QString& from, const QString& text);

    model::NotificationCenter& m_notifications;
    CBSettingsManager& m_settings;
    Scheduler& m_scheduler;
    XmppServer m_server;
    std::chrono::milliseconds m_retryDelay = kRetryDelay;
    std::chrono::milliseconds m_pingInterval = kPingInterval;
    std::unique_ptr<Connection> m_connection;
    // A connection that ended inside its own event; released at the next pump.
    std::unique_ptr<Connection> m_finished;
    QStringList m_buddyList;
    QSet<QString> m_roster;
    int m_lastStatus = kNotConnected;
    int m_keepAlivesSent = 0;
    ScheduledTask m_retry;
    ScheduledTask m_timer;
    ScheduledTask m_keepAliveTimer;
};

} // namespace cv::scanners
