/*
 * Sends one request document per call as an HTTP POST and turns the outcome into a TAVSyncReply.
 * Both public requests scramble their document, build a body and hand it to post(), which blocks
 * the calling thread in a local event loop until the reply ends, the time runs out or the thread
 * is asked to stop. The bytes and error text it returns are then unscrambled and judged, so a
 * failure reaches the caller as an error response.
 */
#include "sync/TAVSyncTransport.h"

#include "foundation/CBDebugger.h"
#include "sync/TAVSyncMessages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace cv::sync
{

using namespace Qt::StringLiterals;

namespace
{
// How soon a request notices that its thread was asked to stop.
constexpr std::chrono::milliseconds kInterruptionPoll{50};
} // namespace

// The network manager belongs to the thread that constructs it, so a transport must be created on
// the thread that sends with it, as run() does.
TAVSyncTransport::TAVSyncTransport(std::chrono::milliseconds timeout)
    : m_timeout(timeout)
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

TAVSyncTransport::~TAVSyncTransport() = default;

TAVSyncTransport::Raw TAVSyncTransport::post(const QUrl& url, const QByteArray& body,
                                             const QByteArray& contentType,
                                             std::chrono::milliseconds timeout)
{
    // The empty body with this text passes through read() and comes out as an error response with
    // code 1 and this message.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {{}, u"No address of the TAV Cloud sync service is set."_s};
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Zero turns off Qt's own transfer time-out, leaving the timer below as the one limit; it
    // counts the whole request, even while data still flows.
    request.setTransferTimeout(0);

    QElapsedTimer clock;
    clock.start();
    QNetworkReply* reply = m_network->post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Connected by name: the network manager's own thread drops this connection, and a
    // connection object built in our code would be freed there behind locks the thread
    // sanitizer cannot see.
    QObject::connect(reply, SIGNAL(finished()), &loop, SLOT(quit()));
    timer.start(timeout);
    // A request on a thread of its own is given up when its owner closes (the thread is asked
    // to stop): the owner waits for the thread, and must not wait out a slow server.
    QTimer interruption;
    bool interrupted = false;
    // An interruption request emits no signal, so the flag has to be polled while the loop runs.
    QObject::connect(&interruption, &QTimer::timeout, &loop, [&] {
        if (!QThread::currentThread()->isInterruptionRequested())
            return;
        interrupted = true;
        loop.quit();
    });
    interruption.start(kInterruptionPoll);
    // A quit() before exec() is not remembered: entering the loop for a finished reply would wait
    // until the time-out.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    Raw raw;
    // A reply that finished in the same turn as a timer keeps its result, hence the second check
    // here and below.
    if (interrupted && !reply->isFinished()) {
        reply->abort();
        raw.error = u"The request was cancelled."_s;
    } else if (timedOut && !reply->isFinished()) {
        reply->abort();
        raw.error = u"The request timed out."_s;
    } else if (reply->error() != QNetworkReply::NoError &&
               reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0) {
        // Set only when no HTTP status arrived, such as for a refused connection. A status 500
        // leaves the error empty, and the body decides.
        raw.error = reply->errorString();
    }
    raw.body = reply->readAll();
    delete reply;
    qInfo("Request time %f", double(clock.elapsed()) / 1000.0);
    return raw;
}

TAVSyncReply TAVSyncTransport::read(const Raw& raw)
{
    TAVSyncReply reply;
    const QString rawText = QString::fromUtf8(raw.body);
    reply.text = rawText.isEmpty() ? QString() : TAVSyncMessages::unMangleString(rawText);
    if (reply.text.isNull())
        reply.text = u""_s;
    if (!reply.text.isEmpty()) {
        reply.response = TAVSyncMessages::parseResponse(reply.text);
        return reply;
    }
    // Text that unscrambles to nothing may still be a plain message from the server, so it goes
    // before the transport error.
    QString message = rawText.trimmed();
    if (message.isEmpty())
        message = raw.error;
    if (message.isEmpty())
        message = u"Server error"_s;
    reply.response = {true, 1, message};
    return reply;
}

TAVSyncReply TAVSyncTransport::getResultXMLForQuery(const QString& requestDocument,
                                                    const TAVSyncParameters& parameters)
{
    const QByteArray body = "q=" + TAVSyncMessages::mangleString(requestDocument).toUtf8();
    return read(post(parameters.syncURL, body, "application/x-www-form-urlencoded", m_timeout));
}

TAVSyncReply TAVSyncTransport::uploadCover(const QString& requestDocument,
                                           const TAVSyncParameters& parameters,
                                           const QString& coverPath, const QByteArray& coverData)
{
    const QString mimeType = TAVSyncMessages::coverMimeType(coverPath);
    // Refused before anything is sent; pushItem() reports it to the delegate and the run goes on.
    if (mimeType.isEmpty())
        return {QString(),
                {true, TAVSyncMessages::kInvalidMimeTypeCode,
                 u"Invalid mime type for current image"_s}};
    const QByteArray body = TAVSyncMessages::multipartBody(
        TAVSyncMessages::mangleString(requestDocument), coverPath, mimeType, coverData);
    // A cover gets at least kCoverUploadTimeout; a longer configured time-out still wins.
    const Raw raw = post(parameters.syncURL, body,
                         "multipart/form-data; boundary=" + TAVSyncMessages::multipartBoundary(),
                         std::max(m_timeout, kCoverUploadTimeout));
    TAVSyncReply reply;
    const QString rawText = QString::fromUtf8(raw.body);
    reply.text = rawText.isEmpty() ? QString() : TAVSyncMessages::unMangleString(rawText);
    // Unlike read(), an empty reply without a transport error goes to the parser, which answers
    // with its invalid XML error.
    if (reply.text.isEmpty() && !raw.error.isEmpty())
        reply.response = {true, 1, raw.error};
    else
        reply.response = TAVSyncMessages::parseResponse(reply.text);
    return reply;
}

} // namespace cv::sync
