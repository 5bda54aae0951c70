#pragma once

#include "support/http/LoopbackHttpServer.h"
#include "support/online/FakeOnlineProtocol.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace cv::test
{

// One part of a multipart upload as the fake server decoded it.
using FakeFormPart = FakeOnlineProtocol::MultipartPart;

// One request as the fake server saw it.
struct FakeOnlineRequest {
    QByteArray method;
    QByteArray target;      // the raw request target, as sent
    QString path;           // decoded path, without the query
    QByteArray qValue;      // the raw value of "q" (empty when there is none)
    QString joinedText;     // the unscrambled item text; null when it did not decode
    QStringList items;      // the items of joinedText, percent-decoded
    int inFlight = 0;       // requests open at the server when this one arrived, itself included
    QByteArray contentType; // of a POST
    QByteArray body;        // of a POST, as received
    // A submission ("q=" in a POST body): its raw value and text, unscrambled with the submission
    // scrambler; null when it did not decode. The items of the text are in `items`.
    QByteArray submissionValue;
    QString submissionText;
    // A multipart upload, decoded with the boundary of its content type and line feeds as line
    // ends; empty when the body did not follow that form.
    QList<FakeFormPart> formParts;

    bool decoded() const { return !joinedText.isNull(); }
};

// What the server does to matching requests instead of (or before) its normal answer.
enum class FakeFault {
    None,      // the normal answer (after the delay)
    Drop,      // close the connection without an answer
    EmptyBody, // status 200, no bytes
    Garbage,   // status 200, a body that is not scrambled text
    Http500,   // status 500 with the normal, valid body
    NotXml,    // status 200, a properly scrambled reply whose text is not XML
    CutShort,  // the normal head with the whole length, half the body, then the connection closes
};

struct FakeFaultRule {
    FakeFaultRule(FakeFault fault = FakeFault::None, int delayMs = 0, QString path = {},
                  int count = -1)
        : fault(fault)
        , delayMs(delayMs)
        , path(std::move(path))
        , count(count)
    {
    }

    FakeFault fault;
    int delayMs;  // before the answer (or the drop)
    QString path; // empty: every path
    int count;    // how many requests it applies to; -1: all
};

// A loopback stand-in for the online comic database. It listens on 127.0.0.1, reads each GET,
// decodes "q" exactly as the protocol says (unscramble, split items), logs it, and answers with a
// scrambled XML fixture: from replies set by the test, else from the fixture folder (with
// "{{base}}" replaced by its own address). It also serves generated images under "/images/<name>"
// and "/bytes/<n>[/nolength]" (n bytes; without Content-Length the end of the connection marks
// the end), redirects "/redirect?to=<percent-encoded address>", and injects faults by rule. One
// request per connection.
//
// Fixture files: searchseries/barcode-<code>.xml, searchseries/title-<title>.xml,
// searchseries/default.xml, issuelist/<seriesID>.xml, details/<comicID>.xml, searchmatch/,
// newreleases/, dailyupdates/, updatesdetails/ (default.xml each). Names are reduced to letters,
// digits, '-' and '_'. The cover search ("/findcover_v2.php", fixtures findcover_v2/) and its
// notification ("/find-cover-notify.php") carry a scrambled XML document in "q": joinedText holds
// it. Submissions are POSTs to "/xml/comics/submit.php" ("q=" and the submission-scrambled text;
// answered in plain text, by default with a new submission id) and cover uploads multipart POSTs
// to "/xml/comics/uploadfile.php" (answered "OK").
class FakeOnlineServer : public QObject
{
    Q_OBJECT
public:
    explicit FakeOnlineServer(QString fixtureFolder = {}, QObject* parent = nullptr);
    ~FakeOnlineServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Answers false when it cannot.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // Stops listening, so that connections to the port are refused (the server is down), and
    // listens on the same port again.
    void stopListening();
    bool resumeListening();
    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

    // A reply for a path that wins over the fixture folder; the server scrambles it.
    void setReply(const QString& path, const QString& xml);
    void clearReplies();
    // Plain-text answers for a path, taken one per request before any other answer.
    void queuePlainReply(const QString& path, const QByteArray& body);

    void addFault(const FakeFaultRule& rule);
    void clearFaults();

    QList<FakeOnlineRequest> requests() const { return m_requests; }
    void clearRequests();
    // The most requests that were open at once.
    int maxInFlight() const { return m_maxInFlight; }
    // Requests answered or dropped so far.
    int answeredCount() const { return m_answered; }

    // The reply the fixture folder has for a decoded request, or a null text.
    QString fixtureReply(const FakeOnlineRequest& request) const;

signals:
    void requestReceived(const cv::test::FakeOnlineRequest& request);
    void requestAnswered();

private:
    struct Answer : LoopbackHttpResponse {
        bool drop = false;
        bool cutShort = false;
    };

    void handle(const LoopbackHttpRequest& received, LoopbackHttpConnection connection);
    // A client gave up its request before the answer.
    void onAbandoned();
    Answer plainAnswer(const FakeOnlineRequest& request);
    static void decodePost(FakeOnlineRequest& request, const LoopbackHttpRequest& received);
    Answer answerFor(const FakeOnlineRequest& request);
    Answer imageAnswer(const QString& path) const;
    FakeFaultRule takeFault(const QString& path);
    void send(LoopbackHttpConnection& connection, const Answer& answer);
    QString readFixture(const QString& relativePath) const;

    LoopbackHttpServer* m_http;
    QString m_fixtureFolder;
    QHash<QString, QString> m_replies;
    QHash<QString, QList<QByteArray>> m_plainReplies;
    int m_submissionCount = 0;
    QList<FakeFaultRule> m_faults;
    QList<FakeOnlineRequest> m_requests;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    int m_answered = 0;
};

} // namespace cv::test
