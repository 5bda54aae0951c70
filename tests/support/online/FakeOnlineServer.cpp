/*
 * Answers HTTP requests on the loopback address in place of the online comic database. Each
 * request enters through handle(), which decodes and logs it, announces it, takes at most one
 * fault rule and has answerFor() build the reply from queued bodies, generated images, set XML or
 * fixture files. The answer then waits out the rule's delay and leaves through send(). The
 * in-flight count ties these steps together: handle() raises it, and either send() or
 * onAbandoned() lowers it, once per request. Nothing here locks the shared lists and counters.
 */
#include "support/online/FakeOnlineServer.h"

#include "support/online/FakeOnlineProtocol.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

namespace cv::test
{

namespace
{

// A larger fixture is treated like one that does not exist.
constexpr qint64 kMaxFixtureBytes = 1024 * 1024;
constexpr qint64 kMaxGeneratedBytes = 256 * 1024 * 1024;
// Items that come before an endpoint's own parameters; those are read from index 8 on.
constexpr int kCommonItems = 8;
const QByteArray kGarbage = QByteArrayLiteral("#!!# <<not a scrambled reply>> #!!#");
constexpr char kSubmitPath[] = "/xml/comics/submit.php";
constexpr char kUploadPath[] = "/xml/comics/uploadfile.php";

// A name from a request, reduced to what may appear in a fixture file name.
QString fixtureKey(const QString& text)
{
    // Slashes and dots also become underscores, so a key stays a single name inside its folder.
    // For example, "X-Men: Blue" becomes "x-men__blue".
    QString key;
    for (const QChar c : text.toLower())
        key.append(c.isLetterOrNumber() && c.unicode() < 128 ? c
                   : c == QLatin1Char('-')                   ? c
                                                             : QLatin1Char('_'));
    return key.left(100);
}

QString itemAt(const FakeOnlineRequest& request, int index)
{
    // A missing item reads as null text, so callers testing isEmpty() treat missing and empty
    // alike.
    return index < request.items.size() ? request.items.at(index) : QString();
}

QByteArray generatedPng(const QString& name)
{
    // The name's hash picks the hue, so asking for the same name again during a run gives the same
    // colour. The remainder keeps it within 0 to 359: a hash of 725 gives hue 5.
    const size_t seed = qHash(name);
    QImage image(48, 72, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(static_cast<int>(seed % 360), 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

FakeOnlineServer::FakeOnlineServer(QString fixtureFolder, QObject* parent)
    : QObject(parent)
    , m_http(new LoopbackHttpServer(
          [this](const LoopbackHttpRequest& received, LoopbackHttpConnection connection) {
              handle(received, std::move(connection));
          },
          this))
    , m_fixtureFolder(std::move(fixtureFolder))
{
    // Without this, a request whose client left before the answer would stay in the in-flight
    // count.
    connect(m_http, &LoopbackHttpServer::requestAbandoned, this, &FakeOnlineServer::onAbandoned);
}

FakeOnlineServer::~FakeOnlineServer() = default;

bool FakeOnlineServer::listen(quint16 port)
{
    return m_http->listen(port);
}

quint16 FakeOnlineServer::port() const
{
    return m_http->port();
}

void FakeOnlineServer::stopListening()
{
    m_http->close();
}

bool FakeOnlineServer::resumeListening()
{
    // Reuses the port already reported, so a base URL given out earlier still holds. Port 0 is
    // refused because listening on it would pick an arbitrary new one.
    return m_http->isListening() || (port() != 0 && listen(port()));
}

QString FakeOnlineServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeOnlineServer::setReply(const QString& path, const QString& xml)
{
    // Stored as given; "{{base}}" is filled in only when answering, so a reply may be set before
    // the port is known.
    m_replies.insert(path, xml);
}

void FakeOnlineServer::clearReplies()
{
    // Drops set and queued replies alike, but the submission numbering carries on.
    m_replies.clear();
    m_plainReplies.clear();
}

void FakeOnlineServer::queuePlainReply(const QString& path, const QByteArray& body)
{
    m_plainReplies[path].append(body);
}

void FakeOnlineServer::decodePost(FakeOnlineRequest& request, const LoopbackHttpRequest& received)
{
    const QByteArray& body = received.body;
    request.contentType = received.header("content-type");
    request.body = body;
    // The value goes to the decoder as received. If it does not decode, the text is null and the
    // items are left as they were.
    if (body.startsWith("q=")) {
        request.submissionValue = body.mid(2);
        request.submissionText = FakeOnlineProtocol::decodeSubmissionText(request.submissionValue);
        if (!request.submissionText.isNull())
            request.items = FakeOnlineProtocol::splitItems(request.submissionText);
    }
    // The boundary is everything after this mark, so it has to be the last parameter and without
    // quotes.
    const QByteArray boundaryMark = "boundary=";
    const qsizetype boundary = request.contentType.indexOf(boundaryMark);
    if (request.contentType.startsWith("multipart/form-data") && boundary >= 0)
        request.formParts = FakeOnlineProtocol::decodeMultipart(
            body, request.contentType.mid(boundary + boundaryMark.size()));
}

FakeOnlineServer::Answer FakeOnlineServer::plainAnswer(const FakeOnlineRequest& request)
{
    Answer answer;
    QList<QByteArray>& queued = m_plainReplies[request.path];
    // Queued bodies go out first, in the order added, and use up no submission number. Without
    // one, the first submission is answered "7001" and the next "7002".
    if (!queued.isEmpty())
        answer.body = queued.takeFirst();
    else if (request.path == QLatin1String(kSubmitPath))
        answer.body = QByteArray::number(7000 + ++m_submissionCount) + '\n';
    else
        answer.body = "OK";
    return answer;
}

void FakeOnlineServer::addFault(const FakeFaultRule& rule)
{
    m_faults.append(rule);
}

void FakeOnlineServer::clearFaults()
{
    m_faults.clear();
}

void FakeOnlineServer::clearRequests()
{
    m_requests.clear();
    // Requests still waiting remain in flight, so the new maximum starts from them and not from
    // zero.
    m_maxInFlight = m_inFlight;
}

void FakeOnlineServer::onAbandoned()
{
    // Counts the request as finished here, because send() returns early for a connection that no
    // longer waits.
    --m_inFlight;
    ++m_answered;
    emit requestAnswered();
}

void FakeOnlineServer::handle(const LoopbackHttpRequest& received,
                              LoopbackHttpConnection connection)
{
    FakeOnlineRequest request;
    request.method = received.method;
    request.target = received.target;
    const qsizetype question = request.target.indexOf('?');
    // Split first and decoded after, so an escaped question mark stays in the path: "/a%3Fb?q=1"
    // gives "/a?b".
    request.path =
        QUrl::fromPercentEncoding(question < 0 ? request.target : request.target.left(question));
    if (question >= 0) {
        // The value is kept percent-encoded for the decoder; if "q" appears twice, the last one
        // wins.
        for (const QByteArray& pair : request.target.mid(question + 1).split('&')) {
            if (pair.startsWith("q="))
                request.qValue = pair.mid(2);
        }
    }
    if (!request.qValue.isEmpty()) {
        request.joinedText = FakeOnlineProtocol::decodeQueryText(request.qValue);
        if (request.decoded())
            request.items = FakeOnlineProtocol::splitItems(request.joinedText);
    }
    if (request.method == "POST")
        decodePost(request, received);

    // Raised before the request is logged, so its own number includes itself: with two waiting,
    // the third records 3.
    ++m_inFlight;
    m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
    request.inFlight = m_inFlight;
    m_requests.append(request);
    // Announced before the fault is taken, so a directly connected slot can still add a rule that
    // hits this very request.
    emit requestReceived(request);

    const FakeFaultRule rule = takeFault(request.path);
    Answer answer;
    if (rule.fault == FakeFault::Drop) {
        answer.drop = true;
    } else {
        // Built even when a fault then replaces the body, so a queued reply or submission number
        // is used up. A dropped request uses up neither.
        answer = answerFor(request);
        if (rule.fault == FakeFault::EmptyBody) {
            answer.status = 200;
            answer.body.clear();
        } else if (rule.fault == FakeFault::Garbage) {
            answer.status = 200;
            answer.body = kGarbage;
        } else if (rule.fault == FakeFault::Http500) {
            // Only the status changes; the normal body is still sent.
            answer.status = 500;
        } else if (rule.fault == FakeFault::CutShort) {
            answer.cutShort = true;
        } else if (rule.fault == FakeFault::NotXml) {
            answer.status = 200;
            answer.body = FakeOnlineProtocol::scrambledReply(
                QStringLiteral("Service temporarily unavailable, please try again later."));
        }
    }
    // The answer is captured by value because this call has returned by the time a delayed send
    // runs.
    connection.after(rule.delayMs,
                     [this, answer](LoopbackHttpConnection& waiting) { send(waiting, answer); });
}

FakeFaultRule FakeOnlineServer::takeFault(const QString& path)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        FakeFaultRule& rule = m_faults[i];
        if (!rule.path.isEmpty() && rule.path != path)
            continue;
        // Copied before counting down, since removeAt() would leave the reference dangling. A
        // count of 2 serves two requests and is removed with the second; a count of 0 or below is
        // not used up.
        const FakeFaultRule taken = rule;
        if (rule.count > 0 && --rule.count == 0)
            m_faults.removeAt(i);
        return taken;
    }
    return {};
}

FakeOnlineServer::Answer FakeOnlineServer::answerFor(const FakeOnlineRequest& request)
{
    // Queued bodies come before every other source, whatever the path. value() looks without
    // inserting an empty queue.
    if (!m_plainReplies.value(request.path).isEmpty() ||
        request.path == QLatin1String(kSubmitPath) || request.path == QLatin1String(kUploadPath))
        return plainAnswer(request);
    if (request.path.startsWith(QLatin1String("/images/")) ||
        request.path.startsWith(QLatin1String("/bytes/")))
        return imageAnswer(request.path);
    if (request.path == QLatin1String("/redirect")) {
        Answer answer;
        answer.status = 302;
        // Takes all that follows "to=", including any "&", and decodes it: "to=%2Fimages%2Fa"
        // redirects to "/images/a".
        answer.location =
            QByteArray::fromPercentEncoding(request.target.mid(request.target.indexOf("to=") + 3));
        return answer;
    }

    Answer answer;
    QString xml;
    // A reply set by the test takes precedence over the fixture for the same path.
    if (m_replies.contains(request.path)) {
        xml = m_replies.value(request.path);
        xml.replace(QLatin1String("{{base}}"), baseUrl());
    } else if (request.path.endsWith(QLatin1String(".php"))) {
        xml = fixtureReply(request);
        // A missing fixture becomes an empty result, not an HTTP error; only paths outside ".php"
        // get the 404 below.
        if (xml.isNull())
            xml = QStringLiteral("<data/>");
    } else {
        answer.status = 404;
        answer.body = "not found";
        return answer;
    }
    answer.body = FakeOnlineProtocol::scrambledReply(xml);
    return answer;
}

FakeOnlineServer::Answer FakeOnlineServer::imageAnswer(const QString& path) const
{
    Answer answer;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.value(0) == QLatin1String("images") && parts.size() == 2) {
        answer.contentType = "image/png";
        answer.body = generatedPng(parts.at(1));
        return answer;
    }
    bool ok = false;
    // Reads "/bytes/<size>": "/bytes/5000/nolength" gives 5000 bytes with withLength off. A
    // missing, negative or too large size is answered with 404.
    const qint64 size = parts.value(1).toLongLong(&ok);
    if (!ok || size < 0 || size > kMaxGeneratedBytes) {
        answer.status = 404;
        answer.body = "not found";
        return answer;
    }
    answer.contentType = "application/octet-stream";
    answer.body = QByteArray(size, 'x');
    answer.withLength = parts.value(2) != QLatin1String("nolength");
    return answer;
}

QString FakeOnlineServer::fixtureReply(const FakeOnlineRequest& request) const
{
    // Inner slashes survive here: "/a/b.php" gives "a/b", which the last line turns into folder
    // "a_b".
    const QString endpoint = request.path.mid(1).chopped(4); // "/name.php" -> "name"
    if (endpoint == QLatin1String("searchseries")) {
        const QString title = itemAt(request, kCommonItems);
        const QString barcode = itemAt(request, kCommonItems + 3);
        QString xml;
        // A barcode outranks a title, and either falls back to the default file when it has no
        // fixture of its own.
        if (!barcode.isEmpty())
            xml =
                readFixture(QStringLiteral("searchseries/barcode-%1.xml").arg(fixtureKey(barcode)));
        else if (!title.isEmpty())
            xml = readFixture(QStringLiteral("searchseries/title-%1.xml").arg(fixtureKey(title)));
        return xml.isNull() ? readFixture(QStringLiteral("searchseries/default.xml")) : xml;
    }
    if (endpoint == QLatin1String("details")) {
        const QString seriesID = itemAt(request, kCommonItems);
        const QString comicID = itemAt(request, kCommonItems + 1);
        // With a comic item the series item is ignored, even if the details fixture does not
        // exist.
        if (!comicID.isEmpty())
            return readFixture(QStringLiteral("details/%1.xml").arg(fixtureKey(comicID)));
        return readFixture(QStringLiteral("issuelist/%1.xml").arg(fixtureKey(seriesID)));
    }
    if (endpoint == QLatin1String("missing"))
        return QStringLiteral("<result>ok</result>");
    return readFixture(QStringLiteral("%1/default.xml").arg(fixtureKey(endpoint)));
}

QString FakeOnlineServer::readFixture(const QString& relativePath) const
{
    // Null text stands for no fixture, which answerFor() turns into the empty document.
    if (m_fixtureFolder.isEmpty())
        return {};
    QFile file(QDir(m_fixtureFolder).filePath(relativePath));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFixtureBytes)
        return {};
    QString xml = QString::fromUtf8(file.readAll());
    xml.replace(QLatin1String("{{base}}"), baseUrl());
    return xml;
}

void FakeOnlineServer::send(LoopbackHttpConnection& connection, const Answer& answer)
{
    // The client may have left during the delay; onAbandoned() does the counting in that case.
    if (!connection.isWaiting())
        return;
    // Counted before the reply goes out, so the totals are already up to date when requestAnswered
    // is emitted.
    --m_inFlight;
    ++m_answered;
    if (answer.drop)
        connection.drop();
    else if (answer.cutShort)
        connection.sendCutShort(answer);
    else
        connection.send(answer);
    emit requestAnswered();
}

} // namespace cv::test

#include "moc_FakeOnlineServer.cpp"
