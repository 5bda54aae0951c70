/*
 * Tests whether a site accepts a TCP connection; no HTTP request is sent. start() opens a socket
 * and a timer, and whichever reports first calls finish(), which clears both up and emits the
 * outcome. The timer also delivers the result for an unusable address, so m_timerOutcome must be
 * set before it is started. TcpConnectionTester wraps the check in a local event loop for callers
 * that need the text as a return value.
 */
#include "online/Reachability.h"

#include "foundation/CBDebugger.h"
#include "foundation/ProductNames.h"
#include "online/OnlineAddress.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace cv
{

Reachability::Reachability(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { finish(m_timerOutcome); });
}

Reachability::~Reachability() = default;

void Reachability::start(const QString& siteAddress)
{
    // A new start drops a test still under way. Its socket is disconnected first, so it cannot
    // report an outcome for the new test.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_timer->stop();
    m_running = true;

    const QUrl url(siteAddress.trimmed(), QUrl::StrictMode);
    if (!OnlineAddress::isWebAddress(url)) {
        // Reported from the event loop, as every other outcome is.
        m_timerOutcome = Outcome::TestFailed;
        m_timer->start(0);
        return;
    }
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const auto port = static_cast<quint16>(url.port(secure ? 443 : 80));

    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::connected, this, [this] { finish(Outcome::Reachable); });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // An unknown host name counts as a failed test; other socket errors, like a time-out, lead
        // to the firewall advice in resultText().
        finish(error == QAbstractSocket::HostNotFoundError ? Outcome::TestFailed
                                                           : Outcome::NotReachable);
    });
    m_timerOutcome = Outcome::NotReachable;
    m_timer->start(m_timeout);
    m_socket->connectToHost(url.host(), port);
}

void Reachability::finish(Outcome outcome)
{
    // Lets one outcome through per start().
    if (!m_running)
        return;
    m_running = false;
    m_timer->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        // finish() may be running inside a signal of this very socket, so the socket is deleted
        // later from the event loop.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    CV_DEBUG(outcome == Outcome::Reachable ? QStringLiteral("Test Connection Successfully")
                                           : QStringLiteral("Test connection failed"));
    // Emitted last, when the state is already reset, so a receiver may call start() again.
    emit finished(outcome);
}

QString Reachability::resultText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Reachable:
        return QLatin1String(document::ConnectionTester::kConnectionOK);
    case Outcome::NotReachable:
        return QStringLiteral("Could not connect. Check your firewall settings and allow the %1 "
                              "application to connect.")
            .arg(ProductNames::applicationLongName());
    case Outcome::TestFailed:
        break;
    }
    return QStringLiteral("Testing connection failed");
}

TcpConnectionTester::TcpConnectionTester(QString siteAddress, std::chrono::milliseconds timeout)
    : m_siteAddress(std::move(siteAddress))
    , m_timeout(timeout)
{
}

QString TcpConnectionTester::testConnectionResult()
{
    Reachability check;
    check.setTimeout(m_timeout);
    QEventLoop loop;
    Reachability::Outcome outcome = Reachability::Outcome::TestFailed;
    QObject::connect(&check, &Reachability::finished, &loop, [&](Reachability::Outcome result) {
        outcome = result;
        loop.quit();
    });
    check.start(m_siteAddress);
    // A bad address is reported only once this loop runs. If finished() came before exec(), quit()
    // would have no effect and the loop would go on waiting.
    loop.exec();
    return Reachability::resultText(outcome);
}

} // namespace cv

#include "moc_Reachability.cpp"
