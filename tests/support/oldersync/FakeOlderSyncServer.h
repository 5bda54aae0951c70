#pragma once

#include "support/http/LoopbackHttpServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QThread;

namespace cv::test
{

// One request as the fake older-sync service decoded it.
struct OlderSyncRequest {
    QByteArray method;
    QString path;
    QString action; // of the request document; empty when it did not decode
    QString userName;
    QString passwordDigest;
    QString document; // the unscrambled request document; null when it did not decode
    QByteArray body;  // as received
    QByteArray contentType;
    // A cover upload: the value of MAX_FILE_SIZE, the file's name, type and size.
    QString maxFileSize;
    QString fileName;
    QByteArray fileType;
    qint64 fileSize = -1;
};

// What the service does to matching requests instead of its normal answer.
enum class OlderSyncFault {
    None,
    IsError, // a response with "iserror" 1 and the rule's message
    Garbage, // a body that does not unscramble
    NotXml,  // a scrambled body whose text is not XML
    Drop,    // close the connection without an answer
};

struct OlderSyncFaultRule {
    OlderSyncFault fault = OlderSyncFault::None;
    QString action;  // empty: every action (and every cover GET)
    QString message; // for IsError
    int delayMs = 0; // before the answer
    int count = -1;  // how many requests it applies to; -1: all
};

// A loopback stand-in for the older whole-collection sync service. It listens on 127.0.0.1,
// takes POSTs to "/sync/comics" whose body is "&q=" and the scrambled request document, keeps
// comic records by hash, and answers in the service's scrambled XML:
// - "fetchup", "fetchdown": every record, each with its cover's address ("coverfront") and size
//   ("coverfrontfilesize") when the service holds a cover for it;
// - "fetchcoverup": the records that have no cover yet;
// - "update": applies the updates, inserts and deletes of the request's data;
// - "uploadcover" (multipart, fields MAX_FILE_SIZE, q and picturefile): stores the file as the
//   cover of the record with that hash; more than MAX_FILE_SIZE bytes is refused;
// - GET "/covers/<hash>": the cover's bytes.
// Every request is logged; faults are injected by rule. All members may be called from any
// thread; the server itself works on the thread it was made on (or its own, see startThread()).
class FakeOlderSyncServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeOlderSyncServer(QObject* parent = nullptr);
    ~FakeOlderSyncServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    // Moves the server to a thread of its own and listens there, so that a test's main thread
    // may block on a synchronous exchange.
    bool listenOnOwnThread(quint16 port = 0);
    quint16 port() const;
    QString baseUrl() const;

    // Records, by hash, in the order they came.
    void addRecord(const QString& comicXml);
    QStringList hashes() const;
    QString record(const QString& hash) const;
    void setCover(const QString& hash, const QByteArray& bytes);
    QByteArray cover(const QString& hash) const;
    // The count of updates, inserts and deletes applied so far (the service's revision).
    int changeCount() const;

    // Only these credentials are accepted when set (the password as its MD5 digest's input).
    void requireAccount(const QString& userName, const QString& password);

    void addFault(const OlderSyncFaultRule& rule);
    void clearFaults();
    QList<OlderSyncRequest> requests() const;
    void clearRequests();

signals:
    void requestReceived(const cv::test::OlderSyncRequest& request);

private:
    struct Record {
        QString hash;
        QString xml;
    };

    LoopbackHttpServer::Handler handler();
    void handle(const LoopbackHttpRequest& received, LoopbackHttpConnection connection);
    LoopbackHttpResponse answerFor(OlderSyncRequest& request, const QByteArray& body,
                                   bool multipart, const QByteArray& boundary);
    LoopbackHttpResponse serviceAnswer(const OlderSyncRequest& request, const QString& data);
    QString collection(bool onlyWithoutCover) const;
    void applyUpdate(const QString& document);
    std::optional<OlderSyncFaultRule> takeFault(const QString& action);
    static QByteArray reply(const QString& xml);
    static QString response(const QString& message, int isError);

    LoopbackHttpServer* m_http = nullptr;
    QThread* m_thread = nullptr;
    QObject* m_anchor = nullptr; // lives on m_thread and owns the server there
    mutable QMutex m_mutex;
    QList<Record> m_records;
    QHash<QString, QByteArray> m_covers;
    QList<OlderSyncRequest> m_requests;
    QList<OlderSyncFaultRule> m_faults;
    QString m_userName;
    QString m_passwordDigest;
    int m_changes = 0;
    quint16 m_port = 0;
};

} // namespace cv::test
