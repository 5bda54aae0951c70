#pragma once

#include "document/ConnectionTester.h"

#include <QObject>
#include <QString>

#include <chrono>

class QTcpSocket;
class QTimer;

namespace cv
{

// Whether the maker's web server can be reached: a TCP connection to its host and port (80 for
// http, 443 for https, or the address's own), given up after a time-out. Nothing is sent; the
// connection is closed as soon as it stands.
class Reachability : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Reachable,
        NotReachable, // refused, unreachable, or no answer within the time-out
        TestFailed,   // no usable address, or the host name did not resolve
    };

    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    explicit Reachability(QObject* parent = nullptr);
    ~Reachability() override;

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Starts a check of the site address ("http://host[:port]/..."); finished() follows once,
    // never before this returns. A check already running is abandoned.
    void start(const QString& siteAddress);
    bool isRunning() const { return m_running; }

    // The text the user is shown for an outcome: "Connection OK" when reachable.
    static QString resultText(Outcome outcome);

signals:
    void finished(cv::Reachability::Outcome outcome);

private:
    void finish(Outcome outcome);

    QTcpSocket* m_socket = nullptr;
    // Ends a check: its time-out, or at once an address that cannot be tried.
    QTimer* m_timer;
    Outcome m_timerOutcome = Outcome::NotReachable;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
    bool m_running = false;
};

// The connection test the preferences window and the update window offer, over Reachability.
// The user asked for it and waits for the answer: it runs a local event loop, so windows keep
// painting, for at most the time-out.
class TcpConnectionTester : public document::ConnectionTester
{
public:
    explicit TcpConnectionTester(QString siteAddress,
                                 std::chrono::milliseconds timeout = Reachability::kDefaultTimeout);
    QString testConnectionResult() override;

private:
    QString m_siteAddress;
    std::chrono::milliseconds m_timeout;
};

} // namespace cv
