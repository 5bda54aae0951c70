/*
 * Sends a request over HTTP and reduces whatever happens to one NimboraExchange, which reply()
 * turns into the outcome the user is told. The asynchronous NimboraRequest and the blocking
 * runSynchronously() share send() to build the request and exchangeOf() to judge the reply, so
 * both classify failures alike. Time-outs and oversized replies end in abort(), which makes the
 * reply finish, and the result is read only then. In the asynchronous form m_running lets
 * didFinish through once at most, and stop() closes that gate without a signal.
 */
#include "sync/NimboraTransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace cv::sync
{

namespace
{

// Errors listed here become ConnectionError in reply(). The rest, such as a failed TLS handshake
// or the cancellation that abort() reports, count as TransportError.
bool isConnectionFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    default:
        return false;
    }
}

QNetworkReply* send(QNetworkAccessManager& network, const QUrl& url, const QByteArray& body,
                    const NimboraRequest::Headers& headers, bool get)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (get)
        return network.get(request);
    // The service reads the body whatever its type; Qt insists on naming one.
    if (!request.hasRawHeader("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
    return network.post(request, body);
}

// A status of 500 with a body leaves `failed` false, so reply() parses the body; a 500 with no
// body is a failure. httpStatus stays 0 when no response arrived.
NimboraExchange exchangeOf(QNetworkReply& reply, bool timedOut)
{
    NimboraExchange exchange;
    exchange.httpStatus = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    exchange.data = reply.isOpen() ? reply.readAll() : QByteArray();
    const QNetworkReply::NetworkError error = reply.error();
    // An HTTP error status with a body is an answer; the body says what went wrong.
    const bool httpAnswer = exchange.httpStatus >= 400 && !exchange.data.isEmpty();
    // Tested first, so a body cut off by the time-out is not taken for an answer, even under an
    // HTTP error status.
    if (timedOut) {
        exchange.failed = true;
        exchange.data.clear();
    } else if (error != QNetworkReply::NoError && !httpAnswer) {
        exchange.failed = true;
        exchange.connectionFailed = isConnectionFailure(error);
        exchange.data.clear();
    }
    return exchange;
}

} // namespace

QUrl NimboraEndpoint::onHost(const QString& base)
{
    QString text = base.trimmed();
    while (text.endsWith(u'/'))
        text.chop(1);
    if (text.isEmpty())
        return {};
    // The address is taken with or without the service's path.
    const QString path = QString::fromLatin1(kPath);
    const QUrl url(text.endsWith(path, Qt::CaseInsensitive) ? text : text + path);
    const QString scheme = url.scheme().toLower();
    // A bare "myhost" parses as a relative address with an empty host and is refused here.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

NimboraReply NimboraExchange::reply() const
{
    // exchangeOf() sets `failed` along with connectionFailed, so the narrower case has to be
    // tested first.
    if (connectionFailed)
        return NimboraReply::failure(NimboraOutcome::ConnectionError);
    if (failed || data.isEmpty())
        return NimboraReply::failure(NimboraOutcome::TransportError);
    return NimboraReply::read(data);
}

NimboraRequest::NimboraRequest(QNetworkAccessManager& network, const QUrl& url,
                               const QByteArray& body, const Headers& headers, int timeoutMs,
                               QObject* parent)
    : QObject(parent)
{
    if (!url.isValid()) {
        NimboraExchange exchange;
        exchange.failed = exchange.connectionFailed = true;
        // Reported from the event loop, because nobody can have connected to didFinish while the
        // constructor still runs.
        QTimer::singleShot(0, this, [this, exchange] { finish(exchange); });
        return;
    }
    m_reply = send(network, url, body, headers, false);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        emit didReceiveResponse(length.isValid() ? length.toLongLong() : -1);
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 got, qint64 total) {
        // Qt gives a total of -1 when the length is unknown, and no fraction can be formed then.
        if (total > 0)
            emit didUpdateProgress(double(got) / double(total));
        if (got > NimboraEndpoint::kMaxReplyBytes)
            m_reply->abort();
    });
    connect(m_reply, &QNetworkReply::finished, this, &NimboraRequest::onFinished);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    // The limit covers the whole exchange; progress does not restart it.
    m_timer.start(timeoutMs);
}

NimboraRequest::~NimboraRequest()
{
    stop();
}

void NimboraRequest::stop()
{
    m_running = false;
    m_timer.stop();
    if (m_reply) {
        // Disconnected before abort(), whose finished signal would otherwise run onFinished() and
        // clear m_reply before the next line uses it.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
}

void NimboraRequest::onFinished()
{
    if (!m_reply)
        return;
    const NimboraExchange exchange = exchangeOf(*m_reply, m_timedOut);
    // This runs inside the reply's own signal, so the reply must outlive the call.
    m_reply->deleteLater();
    m_reply = nullptr;
    finish(exchange);
}

void NimboraRequest::finish(NimboraExchange exchange)
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    emit didFinish(exchange);
}

NimboraExchange NimboraRequest::runSynchronously(const QUrl& url, const QByteArray& body,
                                                 const Headers& headers, int timeoutMs, bool get)
{
    if (!url.isValid()) {
        NimboraExchange exchange;
        exchange.failed = exchange.connectionFailed = true;
        return exchange;
    }
    QNetworkAccessManager network;
    QEventLoop loop;
    QNetworkReply* reply = send(network, url, body, headers, get);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [reply](qint64 got, qint64) {
        if (got > NimboraEndpoint::kMaxReplyBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    // A quit() sent before exec() has no effect, so waiting for a reply that has already finished
    // would not end.
    if (!reply->isFinished())
        loop.exec();
    const NimboraExchange exchange = exchangeOf(*reply, timedOut);
    delete reply;
    return exchange;
}

} // namespace cv::sync

#include "moc_NimboraTransport.cpp"
