#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace cv
{

// How an exchange ended, as far as the transport can tell. An HTTP error status with a body is a
// reply (None): the server answered, and the caller reads what it said.
enum class TransportError {
    None,
    ConnectionFailed, // refused, dropped, host not found, no network
    TimedOut,
    TooLarge,      // the reply passed the size cap and was abandoned
    InvalidAddress // not an http or https address; nothing was sent
};

// One asynchronous HTTP GET, or a POST of a body. It starts when made, keeps the bytes of the
// reply, reports progress, and ends with exactly one didFinishLoadingData() unless stopped first; a
// stopped transport reports nothing more. It enforces its own time-out and a size cap.
//
// Lives on the thread of the network manager, which must outlive it.
class CBURLConnection : public QObject
{
    Q_OBJECT
public:
    struct Limits {
        int timeoutMs = 30000;
        qint64 maxBytes = 8 * 1024 * 1024;
    };

    // What a POST sends; the length header follows the body.
    struct PostData {
        QByteArray contentType;
        QByteArray body;
    };

    CBURLConnection(QNetworkAccessManager& network, const QUrl& url, const Limits& limits,
                    QObject* parent = nullptr);
    CBURLConnection(QNetworkAccessManager& network, const QUrl& url, const PostData& post,
                    const Limits& limits, QObject* parent = nullptr);
    ~CBURLConnection() override;

    // Cancels the request; no completion follows.
    void stop();

    bool isRunning() const { return m_running; }
    QUrl url() const { return m_url; }
    // The HTTP status of the reply; 0 before a response or when none came.
    int httpStatus() const { return m_httpStatus; }
    // What the network said when the exchange failed to connect ("Connection refused"); empty
    // otherwise.
    QString errorString() const { return m_errorString; }

signals:
    void didReceiveResponse(int httpStatus);
    // Bytes received divided by the announced length; only when a length was announced.
    void didUpdateProgress(float fraction);
    // The bytes received so far (possibly empty) and how the exchange ended.
    void didFinishLoadingData(const QByteArray& data, cv::TransportError error);

private:
    void send(QNetworkAccessManager& network, const PostData* post);
    void onReadyRead();
    void onMetaData();
    void onProgress(qint64 received, qint64 total);
    void onFinished();
    void onTimeout();
    void abandon(TransportError reason);
    void finish(TransportError error);
    void releaseReply();

    const QUrl m_url;
    const Limits m_limits;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QByteArray m_data;
    TransportError m_abandonReason = TransportError::None;
    QString m_errorString;
    int m_httpStatus = 0;
    bool m_running = true;
};

} // namespace cv
