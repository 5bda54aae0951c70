/*
 * Plays a comic sync service over loopback HTTP, keeping its records and covers in memory. A
 * request goes from handler() to handle(), where answerFor() decodes the scrambled XML, applies it
 * and builds the scrambled reply; handle() then logs the request and lets a fault rule spoil,
 * delay or drop what is sent. Tests set up and inspect the same state from their own thread, so
 * records, covers, faults, account and request log are reached under m_mutex. The small accessors
 * take that lock themselves and are therefore called by the other methods only while it is not
 * held. Call either listen() or listenOnOwnThread() before using port() or baseUrl().
 */
#include "support/oldersync/FakeOlderSyncServer.h"

#include "foundation/MD5.h"
#include "foundation/ThreadMail.h"
#include "foundation/XmlDocument.h"
#include "support/online/FakeOnlineProtocol.h"

#include <QMetaObject>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <optional>

namespace cv::test
{

namespace
{

constexpr char kSyncPath[] = "/sync/comics";
constexpr char kCoverPath[] = "/covers/";

// The body goes out as it is, unscrambled, unlike the replies of the sync page.
LoopbackHttpResponse notFound(const QByteArray& body)
{
    return {404, "text/plain; charset=utf-8", body};
}

// The value of "q" in a form body ("&q=..." or "q=...").
QByteArray formValue(const QByteArray& body)
{
    // Returns the first match exactly as sent, with its encoding left for the caller to undo:
    // "a=1&q=xyz" gives "xyz". Without a q field the result is null.
    for (const QByteArray& pair : body.split('&')) {
        if (pair.startsWith("q="))
            return pair.mid(2);
    }
    return {};
}

// If several nodes match, the last one counts. A missing node gives a null string, which callers
// treat like an empty one.
QString firstText(const XmlDocument& document, const QString& path)
{
    const XmlNode node = document.documentNode().selectLast(path);
    return node ? node.text() : QString();
}

// Reads the hash from the raw text, so entities in it stay escaped. A record without a hash gives
// an empty string, and all such records would share one place in the store.
QString hashOf(const QString& record)
{
    static const QRegularExpression hash(QStringLiteral("<hash>([^<]*)</hash>"));
    const QRegularExpressionMatch match = hash.match(record);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The records of one list of the update document ("updates", "inserts" or "deletes").
QStringList recordsIn(const QString& document, const QString& list)
{
    // Looks for the bare tags, so a list that is absent or written as an empty element yields no
    // records.
    const qsizetype start = document.indexOf(u'<' + list + u'>');
    const qsizetype end = document.indexOf(QStringLiteral("</") + list + u'>');
    if (start < 0 || end < start)
        return {};
    const QString part = document.mid(start, end - start);
    // The non-greedy match ends each record at its first closing tag, and the option lets a record
    // span several lines.
    static const QRegularExpression comic(QStringLiteral("<comic>.*?</comic>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList records;
    for (const QRegularExpressionMatch& match : comic.globalMatch(part))
        records.append(match.captured(0));
    return records;
}

} // namespace

FakeOlderSyncServer::FakeOlderSyncServer(QObject* parent)
    : QObject(parent)
{
}

// The anchor owns the HTTP server living on the other thread, so it is deleted there, and the
// waiting call finishes that before the thread is told to quit. The thread must have ended before
// its QThread object is deleted. After a plain listen() there is no thread, and the server goes as
// a child of this object.
FakeOlderSyncServer::~FakeOlderSyncServer()
{
    if (m_thread) {
        sendToThreadOf(
            m_anchor, [anchor = m_anchor] { delete anchor; }, ThreadMailMode::Waiting);
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

// The handler holds a bare pointer to this object, so the HTTP server must not outlive it;
// ownership by this object or by the anchor sees to that.
LoopbackHttpServer::Handler FakeOlderSyncServer::handler()
{
    return [this](const LoopbackHttpRequest& received, LoopbackHttpConnection connection) {
        handle(received, std::move(connection));
    };
}

bool FakeOlderSyncServer::listen(quint16 port)
{
    m_http = new LoopbackHttpServer(handler(), this);
    if (!m_http->listen(port))
        return false;
    m_port = m_http->port();
    return true;
}

// Returns once the server has tried to listen, because the mail is sent in waiting mode; that also
// keeps the reference to the local ok valid and has m_port set before the caller reads it. On
// failure the thread keeps running until the destructor ends it.
bool FakeOlderSyncServer::listenOnOwnThread(quint16 port)
{
    m_thread = new QThread;
    m_thread->start();
    m_anchor = new QObject;
    m_anchor->moveToThread(m_thread);
    bool ok = false;
    // The server and its sockets live on the thread; this object stays where it was made and
    // is reached there only through its locked members.
    sendToThreadOf(
        m_anchor,
        [this, port, &ok] {
            // Created inside the mail, because a QObject has to live on the same thread as its
            // parent.
            m_http = new LoopbackHttpServer(handler(), m_anchor);
            ok = m_http->listen(port);
            m_port = m_http->port();
        },
        ThreadMailMode::Waiting);
    return ok;
}

quint16 FakeOlderSyncServer::port() const
{
    return m_port;
}

// Takes no lock, which lets collection() call it while holding the mutex.
QString FakeOlderSyncServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// The hash identifies a record: a known one is replaced in place and keeps its position, a new one
// goes to the end. Records added directly by a test do not raise the change count.
void FakeOlderSyncServer::addRecord(const QString& comicXml)
{
    const QMutexLocker lock(&m_mutex);
    const QString hash = hashOf(comicXml);
    for (Record& record : m_records) {
        if (record.hash == hash) {
            record.xml = comicXml;
            return;
        }
    }
    m_records.append({hash, comicXml});
}

QStringList FakeOlderSyncServer::hashes() const
{
    const QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const Record& record : m_records)
        out.append(record.hash);
    return out;
}

QString FakeOlderSyncServer::record(const QString& hash) const
{
    const QMutexLocker lock(&m_mutex);
    for (const Record& record : m_records)
        if (record.hash == hash)
            return record.xml;
    return {};
}

// Replaces an earlier cover, and does not check that a record with this hash exists; the upload
// path checks that itself.
void FakeOlderSyncServer::setCover(const QString& hash, const QByteArray& bytes)
{
    const QMutexLocker lock(&m_mutex);
    m_covers.insert(hash, bytes);
}

// A null result means no cover is held, which answerFor() turns into a 404.
QByteArray FakeOlderSyncServer::cover(const QString& hash) const
{
    const QMutexLocker lock(&m_mutex);
    return m_covers.value(hash);
}

int FakeOlderSyncServer::changeCount() const
{
    const QMutexLocker lock(&m_mutex);
    return m_changes;
}

// Stores the lower-case hex digest, and requests are compared with it exactly, so a client sending
// upper-case digits is refused. An empty user name switches the check off.
void FakeOlderSyncServer::requireAccount(const QString& userName, const QString& password)
{
    const QMutexLocker lock(&m_mutex);
    m_userName = userName;
    m_passwordDigest = MD5DigestHex(password.toUtf8()).toLower();
}

void FakeOlderSyncServer::addFault(const OlderSyncFaultRule& rule)
{
    const QMutexLocker lock(&m_mutex);
    m_faults.append(rule);
}

void FakeOlderSyncServer::clearFaults()
{
    const QMutexLocker lock(&m_mutex);
    m_faults.clear();
}

QList<OlderSyncRequest> FakeOlderSyncServer::requests() const
{
    const QMutexLocker lock(&m_mutex);
    return m_requests;
}

void FakeOlderSyncServer::clearRequests()
{
    const QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// The first rule that fits wins, in the order they were added; a rule with an empty action fits
// every request. With a count of 2 it serves two requests and is erased on the second, while a
// count of 0 is never used up.
std::optional<OlderSyncFaultRule> FakeOlderSyncServer::takeFault(const QString& action)
{
    const QMutexLocker lock(&m_mutex);
    for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
        if (!it->action.isEmpty() && it->action != action)
            continue;
        // Copied before the count drops, since the erase below destroys the original.
        OlderSyncFaultRule rule = *it;
        if (it->count > 0 && --it->count == 0)
            m_faults.erase(it);
        return rule;
    }
    return std::nullopt;
}

// The order matters. answerFor() runs first because it fills in the action and the other decoded
// fields that the log and the fault lookup need. It also carries out the request, so an update
// whose reply is then dropped or garbled has still been applied, as when a real connection fails
// after the server did its work.
void FakeOlderSyncServer::handle(const LoopbackHttpRequest& received,
                                 LoopbackHttpConnection connection)
{
    const QByteArray& body = received.body;
    OlderSyncRequest request;
    request.method = received.method;
    request.path = QString::fromUtf8(received.target);
    request.body = body;
    request.contentType = received.header("content-type");
    const bool multipart = request.contentType.startsWith("multipart/form-data");
    QByteArray boundary;
    if (multipart) {
        const qsizetype at = request.contentType.indexOf("boundary=");
        boundary = at < 0 ? QByteArray() : request.contentType.mid(at + 9).trimmed();
    }
    const LoopbackHttpResponse answer = answerFor(request, body, multipart, boundary);
    {
        const QMutexLocker lock(&m_mutex);
        m_requests.append(request);
    }
    // Emitted after the lock is released, so a directly connected slot can call requests() or
    // addFault(). A fault added there already applies to this request.
    emit requestReceived(request);

    // Cover downloads and unreadable requests have no action, so a rule can name their path
    // instead, such as "/covers/abc".
    const std::optional<OlderSyncFaultRule> fault =
        takeFault(request.action.isEmpty() ? request.path : request.action);
    LoopbackHttpResponse sent = answer;
    bool drop = false;
    if (fault) {
        // A fault that changes the reply replaces only the body; the status and content type stay
        // those of the real answer. None leaves the reply alone, which makes a rule that only
        // delays.
        switch (fault->fault) {
        case OlderSyncFault::None:
            break;
        case OlderSyncFault::IsError:
            sent.body = reply(u"<pelmora>"_qs + response(fault->message, 1) + u"</pelmora>"_qs);
            break;
        case OlderSyncFault::Garbage:
            sent.body = "#!!# <<not a scrambled reply>> #!!#";
            break;
        // Unscrambles properly and fails only in the XML parser, whereas Garbage already fails at
        // unscrambling.
        case OlderSyncFault::NotXml:
            sent.body = reply(QStringLiteral("this is < not XML"));
            break;
        case OlderSyncFault::Drop:
            drop = true;
            break;
        }
    }
    // The answer is captured by value because handle() may have returned long before the delay is
    // over.
    connection.after(fault ? fault->delayMs : 0, [sent, drop](LoopbackHttpConnection& waiting) {
        if (drop)
            waiting.drop();
        else
            waiting.send(sent);
    });
}

// Fills in the request while decoding it, so the log shows as much as could be read even when the
// answer is a refusal.
LoopbackHttpResponse FakeOlderSyncServer::answerFor(OlderSyncRequest& request,
                                                    const QByteArray& body, bool multipart,
                                                    const QByteArray& boundary)
{
    if (request.method == "GET" && request.path.startsWith(QLatin1String(kCoverPath))) {
        // The hash is percent-decoded after the prefix is cut off: "/covers/a%20b" asks for the
        // cover of "a b".
        const QString hash =
            QUrl::fromPercentEncoding(request.path.mid(qsizetype(strlen(kCoverPath))).toUtf8());
        const QByteArray bytes = cover(hash);
        if (bytes.isNull())
            return notFound({});
        return {200, "image/jpeg", bytes};
    }
    if (request.method != "POST" || request.path != QLatin1String(kSyncPath))
        return notFound("no such page");
    QByteArray query;
    QByteArray file;
    if (multipart) {
        for (const auto& part : FakeOnlineProtocol::decodeMultipart(body, boundary)) {
            if (part.name == u"MAX_FILE_SIZE")
                request.maxFileSize = QString::fromUtf8(part.data);
            else if (part.name == u"q")
                query = part.data;
            else if (part.name == u"picturefile") {
                request.fileName = part.fileName;
                request.fileType = part.contentType;
                request.fileSize = part.data.size();
                file = part.data;
            }
        }
    } else {
        query = formValue(body);
    }
    // A null document marks a request that could not be read. Text that decodes but does not parse
    // is reset to null below, so serviceAnswer() refuses both in the same way.
    request.document = FakeOnlineProtocol::decodeQueryText(query);
    if (request.document.isNull())
        return serviceAnswer(request, {});
    const XmlParseResult parsed = XmlDocument::parse(request.document.toUtf8());
    if (!parsed.ok()) {
        request.document = QString();
        return serviceAnswer(request, {});
    }
    request.action = firstText(*parsed.document, QStringLiteral("/pelmora/meta/action"));
    request.userName = firstText(*parsed.document, QStringLiteral("/pelmora/meta/user/name"));
    request.passwordDigest =
        firstText(*parsed.document, QStringLiteral("/pelmora/meta/user/password"));
    {
        const QMutexLocker lock(&m_mutex);
        // The refusal is built from reply() and response(), which take no lock. serviceAnswer()
        // would ask for the mutex held here, through changeCount().
        if (!m_userName.isEmpty() &&
            (request.userName != m_userName || request.passwordDigest != m_passwordDigest))
            return {200, "text/plain",
                    reply(u"<pelmora>"_qs +
                          response(QStringLiteral("Wrong user name or password"), 1) +
                          u"</pelmora>"_qs)};
    }
    if (request.action == u"uploadcover") {
        const QString hash = firstText(
            *parsed.document, QStringLiteral("/pelmora/data/comicinfo/comiclist/comic/hash"));
        // A cover is accepted only for a record already held, so the update that inserts a comic
        // has to come before its cover.
        if (hash.isEmpty() || record(hash).isEmpty() || file.isEmpty())
            return {200, "text/plain",
                    reply(u"<pelmora>"_qs + response(QStringLiteral("Unknown comic"), 1) +
                          u"</pelmora>"_qs)};
        // The limit is the one the client sent along: with "1000" a file of 1000 bytes passes and
        // one of 1001 is refused. A missing field reads as 0 and refuses every file that gets this
        // far.
        if (file.size() > request.maxFileSize.toLongLong())
            return {200, "text/plain",
                    reply(u"<pelmora>"_qs + response(QStringLiteral("File too large"), 1) +
                          u"</pelmora>"_qs)};
        // Leaves the change count alone, so an upload does not move the revision.
        setCover(hash, file);
        return serviceAnswer(request, {});
    }
    if (request.action == u"update") {
        applyUpdate(request.document);
        return serviceAnswer(request, {});
    }
    // Both directions get the whole collection; fetchcoverup gets only the records that have no
    // cover here yet.
    if (request.action == u"fetchup" || request.action == u"fetchdown")
        return serviceAnswer(request, collection(false));
    if (request.action == u"fetchcoverup")
        return serviceAnswer(request, collection(true));
    return {
        200, "text/plain",
        reply(u"<pelmora>"_qs + response(QStringLiteral("Unknown action"), 1) + u"</pelmora>"_qs)};
}

// The revision is the change count after the request was applied, so a first update with two
// records is answered with revision 2. The data is inserted unescaped and must be well-formed XML.
LoopbackHttpResponse FakeOlderSyncServer::serviceAnswer(const OlderSyncRequest& request,
                                                        const QString& data)
{
    if (request.document.isNull())
        return {200, "text/plain",
                reply(u"<pelmora>"_qs + response(QStringLiteral("Could not read the request"), 1) +
                      u"</pelmora>"_qs)};
    return {200, "text/plain",
            reply(u"<pelmora>"_qs + response(QStringLiteral("OK"), 0) + u"<meta><revision>"_qs +
                  QString::number(changeCount()) + u"</revision></meta><data>"_qs + data +
                  u"</data></pelmora>"_qs)};
}

QString FakeOlderSyncServer::collection(bool onlyWithoutCover) const
{
    static const QRegularExpression sentCover(
        QStringLiteral(
            "<coverfront>.*?</coverfront>|<coverfrontfilesize>[^<]*</coverfrontfilesize>"),
        QRegularExpression::DotMatchesEverythingOption);
    const QMutexLocker lock(&m_mutex);
    QString xml = QStringLiteral("<comicinfo><comiclist>");
    for (const Record& record : m_records) {
        const bool hasCover = m_covers.contains(record.hash);
        if (onlyWithoutCover && hasCover)
            continue;
        // Where the service holds a cover it names its own copy instead of what was sent.
        QString comic = record.xml;
        // Works on a copy, so the stored record stays as the client sent it. The sent cover
        // elements are removed first, or the record would carry two of each. The size is that of
        // the held bytes: a cover of 500 bytes is announced as 500.
        if (hasCover)
            comic.remove(sentCover).replace(
                QStringLiteral("</comic>"),
                QStringLiteral("<coverfront>%1/covers/%2</coverfront>"
                               "<coverfrontfilesize>%3</coverfrontfilesize></comic>")
                    .arg(baseUrl(), record.hash)
                    .arg(m_covers.value(record.hash).size()));
        xml += comic;
    }
    return xml + QStringLiteral("</comiclist></comicinfo>");
}

// Cuts the records out of the text instead of rebuilding them from parsed nodes, so they are kept
// exactly as sent. Updates and inserts are treated alike: an update for an unknown hash adds it.
// Deletes come last, so a hash that is both inserted and deleted ends up gone.
void FakeOlderSyncServer::applyUpdate(const QString& document)
{
    const QStringList updates = recordsIn(document, QStringLiteral("updates"));
    const QStringList inserts = recordsIn(document, QStringLiteral("inserts"));
    const QStringList deletes = recordsIn(document, QStringLiteral("deletes"));
    for (const QString& record : updates + inserts)
        addRecord(record);
    // Taken only now because addRecord() above locks for itself.
    const QMutexLocker lock(&m_mutex);
    for (const QString& record : deletes) {
        const QString hash = hashOf(record);
        m_records.removeIf([&hash](const Record& r) { return r.hash == hash; });
        m_covers.remove(hash);
    }
    // Counts the records sent, not their effect: 2 updates, 1 insert and 3 deletes add 6, even if
    // a deleted hash was unknown.
    m_changes += int(updates.size() + inserts.size() + deletes.size());
}

QByteArray FakeOlderSyncServer::reply(const QString& xml)
{
    return FakeOnlineProtocol::scrambledReply(xml);
}

// One number fills both code and iserror, 0 for success and 1 for a refusal. The message is
// escaped, so a "<" or "&" in a test's fault text cannot break the XML.
QString FakeOlderSyncServer::response(const QString& message, int isError)
{
    return QStringLiteral("<response><message>%1</message><code>%2</code><iserror>%2</iserror>"
                          "</response>")
        .arg(message.toHtmlEscaped())
        .arg(isError);
}

} // namespace cv::test

#include "moc_FakeOlderSyncServer.cpp"
