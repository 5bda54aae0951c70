#include "online/CBURLConnection.h"

#include "foundation/CBDebugger.h"
#include "online/OnlineAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace cv
{

namespace
{

constexpr int kMaxRedirects = 5;

// Errors of the connection itself (refused, closed, reset, TLS...), as against those the manager
// derives from an HTTP status, which leave the server's answer whole.
bool isNetworkFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
}

QNetworkRequest makeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // Every answer must come from the server itself.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Redirects may not step down from https to http nor leave the web schemes.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // Our own timer bounds the request; the manager's would report it as a plain failure.
    request.setTransferTimeout(0);
    return request;
}

} // namespace

CBURLConnection::CBURLConnection(QNetworkAccessManager& network, const QUrl& url,
                                 const Limits& limits, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_limits(limits)
{
    send(network, nullptr);
}

CBURLConnection::CBURLConnection(QNetworkAccessManager& network, const QUrl& url,
                                 const PostData& post, const Limits& limits, QObject* parent)
    : QObject(parent)
    , m_url(url)
    , m_limits(limits)
{
    send(network, &post);
}

void CBURLConnection::send(QNetworkAccessManager& network, const PostData* post)
{
    CV_DEBUG(QStringLiteral("new connection CBURLConnection"));
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CBURLConnection::onTimeout);

    if (!OnlineAddress::isWebAddress(m_url)) {
        // Reported on the next turn of the event loop, like any other end, so that the owner has
        // connected to the signal by then.
        QMetaObject::invokeMethod(
            this, [this] { finish(TransportError::InvalidAddress); }, Qt::QueuedConnection);
        return;
    }

    CV_DEBUG(QStringLiteral("start CBURLConnection"));
    QNetworkRequest request = makeRequest(m_url);
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, post->contentType);
        request.setHeader(QNetworkRequest::ContentLengthHeader, post->body.size());
        m_reply = network.post(request, post->body);
    } else {
        m_reply = network.get(request);
    }
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &CBURLConnection::onMetaData);
    connect(m_reply, &QIODevice::readyRead, this, &CBURLConnection::onReadyRead);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &CBURLConnection::onProgress);
    connect(m_reply, &QNetworkReply::finished, this, &CBURLConnection::onFinished);
    m_timer.start(m_limits.timeoutMs);
}

CBURLConnection::~CBURLConnection()
{
    m_running = false;
    releaseReply();
    CV_DEBUG(QStringLiteral("dealloc CBURLConnection"));
}

void CBURLConnection::stop()
{
    if (!m_running)
        return;
    CV_DEBUG(QStringLiteral("stop CBURLConnection"));
    m_running = false;
    m_timer.stop();
    releaseReply();
}

void CBURLConnection::onMetaData()
{
    if (!m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    m_httpStatus = status.toInt();
    // Redirect responses are followed by the manager and are not the answer.
    if (m_httpStatus >= 300 && m_httpStatus < 400)
        return;
    CV_DEBUG(QStringLiteral("receive response"));
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBytes) {
        abandon(TransportError::TooLarge);
        return;
    }
    emit didReceiveResponse(m_httpStatus);
}

void CBURLConnection::onReadyRead()
{
    if (!m_reply || !m_running)
        return;
    CV_DEBUG(QStringLiteral("receive data"));
    const qint64 room = m_limits.maxBytes - m_data.size();
    if (m_reply->bytesAvailable() > room) {
        abandon(TransportError::TooLarge);
        return;
    }
    m_data.append(m_reply->readAll());
}

void CBURLConnection::onProgress(qint64 received, qint64 total)
{
    if (m_running && total > 0)
        emit didUpdateProgress(static_cast<float>(received) / static_cast<float>(total));
}

void CBURLConnection::onTimeout()
{
    abandon(TransportError::TimedOut);
}

void CBURLConnection::abandon(TransportError reason)
{
    if (!m_running || !m_reply)
        return;
    m_abandonReason = reason;
    // abort() normally emits finished(), which reports the reason; otherwise report it here.
    m_reply->abort();
    finish(reason);
}

void CBURLConnection::onFinished()
{
    if (!m_running || !m_reply)
        return;
    if (m_abandonReason != TransportError::None) {
        finish(m_abandonReason);
        return;
    }
    onReadyRead();
    if (m_abandonReason != TransportError::None) {
        finish(m_abandonReason);
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        // The server answered; an error status with a body is still its answer, but a connection
        // that closed before the whole body arrived is not.
        m_httpStatus = status.toInt();
        if (isNetworkFailure(m_reply->error())) {
            m_errorString = m_reply->errorString();
            finish(TransportError::ConnectionFailed);
            return;
        }
        finish(TransportError::None);
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError)
        m_errorString = m_reply->errorString();
    finish(m_reply->error() == QNetworkReply::NoError ? TransportError::None
                                                      : TransportError::ConnectionFailed);
}

void CBURLConnection::finish(TransportError error)
{
    if (!m_running)
        return;
    m_running = false;
    m_timer.stop();
    if (error == TransportError::None)
        CV_DEBUG(QStringLiteral("finish"));
    else
        CV_DEBUG(QStringLiteral("fail with error"));
    releaseReply();
    emit didFinishLoadingData(m_data, error);
}

void CBURLConnection::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

} // namespace cv

#include "moc_CBURLConnection.cpp"
