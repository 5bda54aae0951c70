#pragma once

#include "sync/NimboraRequests.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace cv::sync
{

// Where the older sync service is and how long its exchanges may take.
struct NimboraEndpoint {
    static constexpr char kPath[] = "/sync/comics";
    static constexpr int kFetchTimeoutMs = 180'000;
    static constexpr int kCoverListTimeoutMs = 240'000;
    static constexpr int kDefaultTimeoutMs = 60'000;
    static constexpr qint64 kMaxReplyBytes = 256LL * 1024 * 1024;

    // The endpoint on a base address ("http://host[:port][/prefix]", the path itself may be
    // there too); invalid when the base is empty or not an http or https address. Both sync
    // services answer at this path.
    static QUrl onHost(const QString& base);
};

// How an exchange ended at the transport.
struct NimboraExchange {
    QByteArray data;
    bool connectionFailed = false; // refused, host not found, no network, no address
    bool failed = false;           // any failure, a time-out included
    int httpStatus = 0;

    // The reply as the user is told about it.
    NimboraReply reply() const;
};

// One asynchronous POST to the service, with its own time-out; finishes exactly once unless
// stopped. Lives on the thread of its network manager.
class NimboraRequest : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    NimboraRequest(QNetworkAccessManager& network, const QUrl& url, const QByteArray& body,
                   const Headers& headers, int timeoutMs, QObject* parent = nullptr);
    ~NimboraRequest() override;
    void stop();

    // Runs one exchange on the calling thread and waits for it, with a network manager of its
    // own: the cover transfers of a worker thread use it.
    static NimboraExchange runSynchronously(const QUrl& url, const QByteArray& body,
                                            const Headers& headers, int timeoutMs,
                                            bool get = false);

signals:
    void didReceiveResponse(qint64 expectedLength);
    void didUpdateProgress(double fraction);
    void didFinish(const cv::sync::NimboraExchange& exchange);

private:
    void onFinished();
    void finish(NimboraExchange exchange);

    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    bool m_timedOut = false;
    bool m_running = true;
};

} // namespace cv::sync
