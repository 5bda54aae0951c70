#pragma once

#include "support/http/ReservedPort.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace cv::test
{

// The value of a header field in header lines (name compared without case); empty when absent.
QByteArray headerValue(const QByteArray& head, const QByteArray& name);

// One request as it came over the wire.
struct LoopbackHttpRequest {
    QByteArray method;
    QByteArray target; // the raw request target, as sent
    QByteArray head;   // the request line and the header lines, without the empty line
    QByteArray body;   // exactly the announced length

    QByteArray header(const QByteArray& name) const { return headerValue(head, name); }
};

struct LoopbackHttpResponse {
    int status = 200;
    QByteArray contentType = "text/plain"; // empty: no such header
    QByteArray body;
    QByteArray location; // of a redirect, as sent
    // Without a length the end of the connection marks the end of the body.
    bool withLength = true;
};

// The connection a request came on, answered once: at once, later, cut short or not at all. A
// copy names the same connection.
class LoopbackHttpConnection
{
public:
    explicit LoopbackHttpConnection(QTcpSocket* socket);

    // The client still waits: the request is neither answered nor given up by the client.
    bool isWaiting() const;
    void send(const LoopbackHttpResponse& response);
    // The head with the whole length, half the body, then the connection closes.
    void sendCutShort(const LoopbackHttpResponse& response);
    // Closes the connection without an answer.
    void drop();
    // Runs `answer` on the server's thread after `delayMs` (at once when none), unless the
    // connection is gone by then.
    void after(int delayMs, const std::function<void(LoopbackHttpConnection&)>& answer);

private:
    // False when the connection is gone or already answered; marks it answered otherwise.
    bool takeAnswer();

    QPointer<QTcpSocket> m_socket;
};

// HTTP/1.1 on 127.0.0.1 for the loopback fakes: one request per connection, read whole (the head
// up to 64 KiB, the body up to 64 MiB by its Content-Length; more closes the connection), then
// handed to the fake's handler on the thread this object lives on. Each fake keeps only its
// routes.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const LoopbackHttpRequest&, LoopbackHttpConnection)>;

    explicit LoopbackHttpServer(Handler handler, QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    // Port 0 picks a free one. False when it cannot listen. The port stays this server's until
    // it is destroyed, through close() too; it listens on no other.
    bool listen(quint16 wanted = 0);
    bool isListening() const;
    // The port it holds from its first listen on, listening or not; 0 before.
    quint16 port() const { return m_reservation.port(); }
    // Refuses new connections until it listens again; open ones go on. Connections to the port
    // are refused at once, as by a server that is down, and no other test is given the port.
    void close();

signals:
    // A client closed its connection while its request waited for the answer.
    void requestAbandoned();

private:
    void onNewConnection();
    void read(QTcpSocket* socket);

    Handler m_handler;
    QTcpServer* m_server;
    // Taken at the first listen: while the server is closed, a client of this very test could
    // otherwise be given the port as its own end and connect to itself on it.
    ReservedPort m_reservation;
};

} // namespace cv::test
