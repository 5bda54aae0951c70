/*
 * Serves HTTP on the loopback address, with a handler supplied by the test deciding each answer.
 * The server collects a request's bytes on the socket itself until head and body are whole, marks
 * the socket as waiting and calls the handler with a LoopbackHttpConnection. Whichever answer
 * comes first clears that mark, so later ones do nothing. A client that leaves while the mark is
 * set is reported as abandoned.
 */
#include "support/http/LoopbackHttpServer.h"

#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace cv::test
{

namespace
{

// Applies while the blank line ending the head has not come; beyond it the connection is aborted.
constexpr qsizetype kMaxRequestHead = 64 * 1024;
constexpr qint64 kMaxRequestBody = 64 * 1024 * 1024;
// On the socket: what has come of a request not yet whole, and whether its answer is owed.
constexpr char kReceived[] = "cvHttpReceived";
constexpr char kWaiting[] = "cvHttpWaiting";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

QByteArray responseHead(const LoopbackHttpResponse& response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                      reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    // Left out on request, so that the client must take the closing of the connection as the end
    // of the body.
    if (response.withLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

} // namespace

QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    // Header names are compared without regard to case. The first match wins, and trimming removes
    // the carriage return that splitting at line feeds leaves.
    const QByteArray wanted = name.toLower();
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == wanted)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// --- The connection ------------------------------------------------------------------------------

LoopbackHttpConnection::LoopbackHttpConnection(QTcpSocket* socket)
    : m_socket(socket)
{
}

bool LoopbackHttpConnection::isWaiting() const
{
    return m_socket && m_socket->property(kWaiting).toBool();
}

bool LoopbackHttpConnection::takeAnswer()
{
    if (!isWaiting())
        return false;
    // Cleared before anything is written, so the disconnect that follows an answer is not taken
    // for a client giving up.
    m_socket->setProperty(kWaiting, false);
    return true;
}

void LoopbackHttpConnection::send(const LoopbackHttpResponse& response)
{
    if (!takeAnswer())
        return;
    m_socket->write(responseHead(response));
    m_socket->write(response.body);
    // Writes what is buffered, then closes; the end of a body sent without its length.
    m_socket->disconnectFromHost();
}

void LoopbackHttpConnection::sendCutShort(const LoopbackHttpResponse& response)
{
    if (!takeAnswer())
        return;
    m_socket->write(responseHead(response));
    // Half the body follows a head that may promise all of it: of 10 bytes, 5 are sent.
    m_socket->write(response.body.left(response.body.size() / 2));
    // Needed because abort discards whatever is still in the write buffer.
    m_socket->flush();
    m_socket->abort();
}

void LoopbackHttpConnection::drop()
{
    if (takeAnswer())
        m_socket->abort();
}

void LoopbackHttpConnection::after(int delayMs,
                                   const std::function<void(LoopbackHttpConnection&)>& answer)
{
    if (delayMs <= 0) {
        answer(*this);
        return;
    }
    if (!m_socket)
        return;
    // The socket is the timer's context, so the answer is dropped if the socket is destroyed
    // first. The connection is copied because this object may be gone by then.
    QTimer::singleShot(delayMs, m_socket,
                       [connection = *this, answer]() mutable { answer(connection); });
}

// --- The server ----------------------------------------------------------------------------------

LoopbackHttpServer::LoopbackHttpServer(Handler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onNewConnection);
}

LoopbackHttpServer::~LoopbackHttpServer() = default;

bool LoopbackHttpServer::listen(quint16 wanted)
{
    // A port once reserved is kept, so listening again after close uses the same number.
    if (port() == 0)
        m_reservation = ReservedPort(wanted);
    if (port() == 0 || (wanted != 0 && wanted != port()))
        return false;
    return m_server->listen(QHostAddress::LocalHost, port());
}

bool LoopbackHttpServer::isListening() const
{
    return m_server->isListening();
}

void LoopbackHttpServer::close()
{
    m_server->close();
}

void LoopbackHttpServer::onNewConnection()
{
    // One signal may stand for several pending connections, so the queue is emptied.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // A client that gave up (time-out, cancel) no longer waits for its answer.
            if (socket->property(kWaiting).toBool()) {
                socket->setProperty(kWaiting, false);
                emit requestAbandoned();
            }
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::read(QTcpSocket* socket)
{
    // Data arrives in arbitrary pieces; each call joins the new bytes to those kept earlier.
    const QByteArray data = socket->property(kReceived).toByteArray() + socket->readAll();
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0) {
        if (data.size() > kMaxRequestHead)
            socket->abort();
        else
            socket->setProperty(kReceived, data);
        return;
    }
    LoopbackHttpRequest request;
    request.head = data.left(end);
    // A missing or unreadable length gives 0, and the request then has no body.
    const qint64 length = headerValue(request.head, "content-length").toLongLong();
    if (length < 0 || length > kMaxRequestBody) {
        socket->abort();
        return;
    }
    // Skips the four bytes of the blank line.
    request.body = data.mid(end + 4);
    if (request.body.size() < length) {
        // Keeps head and body together; the next call parses the head again.
        socket->setProperty(kReceived, data);
        return;
    }
    request.body.truncate(length);
    socket->setProperty(kReceived, QVariant());
    // One request per connection: later bytes are not looked at.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    const QList<QByteArray> requestLine =
        request.head.left(request.head.indexOf("\r\n")).split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    // Set before the handler runs, because it may answer at once and send does nothing without the
    // mark.
    socket->setProperty(kWaiting, true);
    m_handler(request, LoopbackHttpConnection(socket));
}

} // namespace cv::test

#include "moc_LoopbackHttpServer.cpp"
