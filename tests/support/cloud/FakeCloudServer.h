#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

class QThread;

namespace cv::test
{

// One request as the fake cloud decoded it.
struct FakeCloudRequest {
    QByteArray contentType;
    QByteArray body;        // as received
    QString document;       // the unscrambled request document; empty when it did not decode
    QString action;         // "getsyncstate", "getsyncchunk", "update", "uploadcover", "delete"
    QString userName;       // as the document names it (unescaped)
    QString passwordDigest; // as sent
    int afterUSN = 0;       // of a state or chunk request
    int max = 0;            // of a chunk request
    QStringList hashes;     // of an update, a cover or a delete
    QString coverFileName;  // of a cover upload
    QByteArray coverType;   // of a cover upload
    QByteArray coverBytes;  // of a cover upload
};

// One item the cloud holds.
struct FakeCloudRecord {
    QString xml; // the record as pushed, without usn and deleted
    int usn = 0;
    bool deleted = false;
};

// What the server does instead of its normal answer to one action.
struct FakeCloudFault {
    enum class Kind {
        None,
        IsError,     // a well-formed reply with iserror 1, `message` and code 99
        NotXml,      // a scrambled reply whose text is not XML
        EmptyBody,   // status 200 and no bytes
        Drop,        // close the connection without an answer
        Delay,       // answer normally after `delayMs`
        CutChunk,    // a chunk whose last record is cut off after its opening tag
        ShortChunk,  // a well-formed chunk without its last record, announcing it all the same
        NoHighUSN,   // a chunk without "chunkhighusn"
        StuckHighUSN // a chunk whose "chunkhighusn" is the "afterusn" asked for
    };
    Kind kind = Kind::None;
    QString action; // empty: every action
    int count = -1; // requests it applies to; -1: all
    int delayMs = 0;
    QString message = QStringLiteral("Server refused the request");
};

// A loopback stand-in for the cloud sync service on 127.0.0.1, on a thread of its own (the
// application waits for some requests on its main thread). It decodes each POST as the protocol
// says (the body after "q=" taken raw, unscrambled; multipart covers by their boundary), checks
// the user name and the password's MD5 digest, keeps records {hash, usn, deleted}, counts and
// covers, logs every request and injects faults by rule. One request per connection.
class FakeCloudServer : public QObject
{
    Q_OBJECT
public:
    FakeCloudServer();
    ~FakeCloudServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/sync/comics".
    QString syncUrl() const;

    // The account the server accepts; an empty user name accepts anyone.
    void setAccount(const QString& userName, const QString& password, const QString& userID);
    void setChunkSizes(int downChunk, int deleteChunk);
    void setClearCount(int clearCount);
    // Adds (or replaces) a record as another client would: it gets the next update count.
    int addRecord(const QString& hash, const QString& xml);
    // Marks a record deleted with the next update count.
    int deleteRecord(const QString& hash);
    // Makes `count` new records from another client just before the update request number
    // `nthUpdate` (counted from 1) is answered.
    void raiseCountBeforeUpdate(int nthUpdate, int count);
    // Update replies carry this stock cover address in "coverfrontdefault".
    void setCoverFrontDefault(const QString& address);
    // Update replies say the stored cover has this size (0: none).
    void setCoverFileSize(const QString& hash, qint64 size);
    // Whether requests are logged (on by default); a benchmark turns it off, so that the
    // fake's log does not count as the client's memory.
    void setKeepRequests(bool keep);
    void addFault(const FakeCloudFault& fault);
    void clearFaults();

    int updateCount() const;
    QMap<QString, FakeCloudRecord> records() const;
    QHash<QString, QByteArray> covers() const;
    QList<FakeCloudRequest> requests() const;
    QStringList actions() const;
    void clearRequests();

private:
    class Listener;
    friend class Listener;

    struct Answer {
        QByteArray body;
        bool drop = false;
        int delayMs = 0;
    };
    Answer handle(const QByteArray& contentType, const QByteArray& body);
    FakeCloudFault takeFault(const QString& action);
    QString reply(const QString& meta, const QString& data) const;
    QString metaBlock(const QString& action, int chunkHigh = -1, bool withHigh = false) const;
    QString stateReply(int afterUSN) const;
    QString chunkReply(int afterUSN, int max, const FakeCloudFault& fault) const;
    static QString recordWithCounters(const QString& hash, const FakeCloudRecord& record);
    int nextUSN() { return ++m_updateCount; }

    mutable std::mutex m_mutex;
    std::unique_ptr<QThread> m_thread;
    Listener* m_listener = nullptr;
    quint16 m_port = 0;
    QString m_userName;
    QString m_passwordDigest;
    QString m_userID = QStringLiteral("1001");
    int m_downChunk = 100;
    int m_deleteChunk = 100;
    int m_clearCount = 0;
    int m_updateCount = 0;
    int m_updatesSeen = 0;
    QHash<int, int> m_raiseBeforeUpdate;
    QString m_coverFrontDefault;
    QHash<QString, qint64> m_coverSizes;
    QMap<QString, FakeCloudRecord> m_records;
    QHash<QString, QByteArray> m_covers;
    QList<FakeCloudFault> m_faults;
    QList<FakeCloudRequest> m_requests;
    bool m_keepRequests = true;
};

} // namespace cv::test
