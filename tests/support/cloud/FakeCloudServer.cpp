/*
 * Runs a small HTTP server on its own thread and answers comic sync requests from records and
 * covers held in memory. The nested listener passes each accepted request to `handle`, which
 * decodes it, logs it, looks for an injected fault, checks the account and then runs the action.
 * Every change to a record takes the next number from one running update count, and clients ask
 * for whatever lies above the number they last saw. Test code calls the setters and getters from
 * other threads, so these and `handle` share the state under one mutex. The private reply builders
 * take no lock and count on the caller holding it.
 */
#include "support/cloud/FakeCloudServer.h"

#include "foundation/EscapedStrings.h"
#include "foundation/MD5.h"
#include "foundation/Scrambler.h"
#include "foundation/ThreadHandoff.h"
#include "foundation/ThreadMail.h"
#include "foundation/XmlDocument.h"
#include "support/http/LoopbackHttpServer.h"
#include "support/online/FakeOnlineProtocol.h"

#include <QDateTime>
#include <QThread>
#include <QUuid>

namespace cv::test
{

using namespace Qt::StringLiterals;

namespace
{

// A missing or unparsable document gives a null node, and every field read from it then comes out
// empty instead of needing its own check.
QString text(const XmlNode& node, const QString& path)
{
    return node.isNull() ? QString() : node.evaluateString(path);
}

// The parts of a multipart body, by their name: (headers, content).
QHash<QByteArray, std::pair<QByteArray, QByteArray>> multipart(const QByteArray& contentType,
                                                               const QByteArray& body)
{
    // Works on bare line feeds: a part is its header lines, an empty line, then the content. The
    // result is empty when the content type names no boundary.
    QHash<QByteArray, std::pair<QByteArray, QByteArray>> parts;
    const qsizetype at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    const QByteArray boundary = "--" + contentType.mid(at + 9).trimmed();
    qsizetype from = body.indexOf(boundary);
    while (from >= 0) {
        from += boundary.size();
        // Two dashes right after the boundary mark the end of the body.
        if (body.mid(from, 2) == "--")
            break;
        // The line feed before a boundary belongs to the delimiter, so it is searched for with it
        // and stays out of the content. A part with no boundary after it is dropped.
        const qsizetype next = body.indexOf("\n" + boundary, from);
        if (next < 0)
            break;
        QByteArray part = body.mid(from, next - from);
        if (part.startsWith('\n'))
            part.remove(0, 1);
        const qsizetype headEnd = part.indexOf("\n\n");
        if (headEnd >= 0) {
            const QByteArray head = part.left(headEnd);
            const QByteArray content = part.mid(headEnd + 2);
            // Takes the first `name="` in the headers. Since `filename="` contains the same text,
            // the part's name has to stand before its file name.
            const qsizetype nameAt = head.indexOf("name=\"");
            if (nameAt >= 0) {
                const qsizetype nameEnd = head.indexOf('"', nameAt + 6);
                parts.insert(head.mid(nameAt + 6, nameEnd - nameAt - 6), {head, content});
            }
        }
        // Steps over the line feed only, so that `from` stands on the next boundary, whose length
        // the loop adds at its top.
        from = next + 1;
    }
    return parts;
}

} // namespace

// The server side on the fake's own thread.
class FakeCloudServer::Listener : public QObject
{
public:
    explicit Listener(FakeCloudServer& owner)
        : m_owner(owner)
    {
    }

    // The last of our work on the fake's thread (deleted as the thread finishes): the owner's
    // wait for the thread, which the thread sanitizer cannot see, takes over from here.
    ~Listener() override { CV_HANDOFF_SEND(&m_owner); }

    quint16 listen(quint16 port)
    {
        // Created here and not in the constructor because `listen` runs on the fake's thread: a
        // child must live in the same thread as its parent. As a child it is also destroyed there
        // with the listener.
        m_http = new LoopbackHttpServer(
            [this](const LoopbackHttpRequest& request, LoopbackHttpConnection connection) {
                respond(request, std::move(connection));
            },
            this);
        return m_http->listen(port) ? m_http->port() : 0;
    }

private:
    void respond(const LoopbackHttpRequest& request, LoopbackHttpConnection connection)
    {
        // The service answers at its own path only, as the real one does.
        if (request.method == "POST" && request.target != "/sync/comics") {
            // Sent before `handle` is called, so a request to a wrong path is not logged and uses
            // up no fault.
            connection.send({404, {}, {}});
            return;
        }
        // The answer is worked out at once and only its sending waits. A delayed update has
        // therefore already changed the records, and the mutex is free during the wait. The lambda
        // copies the answer because it outlives this function.
        const Answer answer = m_owner.handle(request.header("Content-Type"), request.body);
        connection.after(answer.delayMs, [answer](LoopbackHttpConnection& waiting) {
            if (answer.drop)
                waiting.drop();
            else
                waiting.send({200, "text/xml; charset=utf-8", answer.body});
        });
    }

    // Outlives the listener, because the owner's destructor waits for the thread to finish.
    FakeCloudServer& m_owner;
    LoopbackHttpServer* m_http = nullptr;
};

FakeCloudServer::FakeCloudServer()
    : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(u"fake-cloud"_s);
    // Has no parent, since an object with a parent cannot be moved to another thread. The
    // `finished` connection below is what frees it.
    m_listener = new Listener(*this);
    m_listener->moveToThread(m_thread.get());
    // Qt still carries out deferred deletes once the thread's event loop has ended, so the
    // listener dies on its own thread before `wait` returns.
    connect(m_thread.get(), &QThread::finished, m_listener, &QObject::deleteLater);
    m_thread->start();
}

FakeCloudServer::~FakeCloudServer()
{
    // The wait must come before any member goes away: a request may still be using them, and
    // destroying a running QThread aborts the program.
    m_thread->quit();
    m_thread->wait();
    CV_HANDOFF_RECEIVE(this);
}

bool FakeCloudServer::listen(quint16 port)
{
    quint16 bound = 0;
    // `bound` is captured by reference and read straight afterwards, so the call has to be
    // finished on the other thread before this one goes on. It stays 0 when the port could not be
    // opened.
    sendToThreadOf(
        m_listener, [&] { bound = m_listener->listen(port); }, ThreadMailMode::Waiting);
    m_port = bound;
    return bound != 0;
}

QString FakeCloudServer::syncUrl() const
{
    // Takes no lock: `handle` calls this with the mutex held, and locking a std::mutex twice on
    // one thread would deadlock. The address is of use only after `listen` has succeeded.
    return u"http://127.0.0.1:%1/sync/comics"_s.arg(m_port);
}

void FakeCloudServer::setAccount(const QString& userName, const QString& password,
                                 const QString& userID)
{
    std::lock_guard lock(m_mutex);
    m_userName = userName;
    // Clients send a digest and not the password, so the digest is computed once here and later
    // compared as plain text.
    m_passwordDigest = MD5DigestHex(password.toUtf8());
    m_userID = userID;
}

void FakeCloudServer::setChunkSizes(int downChunk, int deleteChunk)
{
    std::lock_guard lock(m_mutex);
    m_downChunk = downChunk;
    m_deleteChunk = deleteChunk;
}

void FakeCloudServer::setClearCount(int clearCount)
{
    std::lock_guard lock(m_mutex);
    m_clearCount = clearCount;
}

int FakeCloudServer::addRecord(const QString& hash, const QString& xml)
{
    std::lock_guard lock(m_mutex);
    const int usn = nextUSN();
    // Replacing a record also clears its deleted mark. With the update count at 4, the record gets
    // 5 and is due for every client that has seen up to 4.
    m_records.insert(hash, {xml, usn, false});
    return usn;
}

int FakeCloudServer::deleteRecord(const QString& hash)
{
    std::lock_guard lock(m_mutex);
    const int usn = nextUSN();
    // An unknown hash gets a new record with no XML, marked deleted. A known one keeps its XML,
    // though replies no longer send it.
    FakeCloudRecord& record = m_records[hash];
    record.usn = usn;
    record.deleted = true;
    return usn;
}

void FakeCloudServer::raiseCountBeforeUpdate(int nthUpdate, int count)
{
    std::lock_guard lock(m_mutex);
    // A second call for the same update number replaces the first count and does not add to it.
    m_raiseBeforeUpdate.insert(nthUpdate, count);
}

void FakeCloudServer::setCoverFrontDefault(const QString& address)
{
    std::lock_guard lock(m_mutex);
    m_coverFrontDefault = address;
}

void FakeCloudServer::setCoverFileSize(const QString& hash, qint64 size)
{
    std::lock_guard lock(m_mutex);
    // Takes precedence over the size of the bytes really uploaded, so a test can announce a cover
    // that was never sent, or hide one with 0.
    m_coverSizes.insert(hash, size);
}

void FakeCloudServer::setKeepRequests(bool keep)
{
    std::lock_guard lock(m_mutex);
    m_keepRequests = keep;
}

void FakeCloudServer::addFault(const FakeCloudFault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.append(fault);
}

void FakeCloudServer::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

int FakeCloudServer::updateCount() const
{
    std::lock_guard lock(m_mutex);
    return m_updateCount;
}

QMap<QString, FakeCloudRecord> FakeCloudServer::records() const
{
    std::lock_guard lock(m_mutex);
    // Returned by value under the lock, so the caller can go through its copy while the server
    // keeps answering.
    return m_records;
}

QHash<QString, QByteArray> FakeCloudServer::covers() const
{
    std::lock_guard lock(m_mutex);
    return m_covers;
}

QList<FakeCloudRequest> FakeCloudServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QStringList FakeCloudServer::actions() const
{
    std::lock_guard lock(m_mutex);
    QStringList actions;
    for (const FakeCloudRequest& request : m_requests)
        actions << request.action;
    return actions;
}

void FakeCloudServer::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// Returns the first fault, in the order they were added, that names this action or no action, and
// a fault of kind None when there is none. The caller must hold the mutex.
FakeCloudFault FakeCloudServer::takeFault(const QString& action)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        FakeCloudFault& fault = m_faults[i];
        if (!fault.action.isEmpty() && fault.action != action)
            continue;
        // Copied before the removal below, which would leave the reference dangling. A count of 2
        // goes to 1, then to 0 and out of the list; a negative count never runs down.
        const FakeCloudFault taken = fault;
        if (fault.count > 0 && --fault.count == 0)
            m_faults.removeAt(i);
        return taken;
    }
    return {};
}

// Wraps the parts of a successful reply. Both arguments go in as they are, so callers must escape
// any text they put into them.
QString FakeCloudServer::reply(const QString& meta, const QString& data) const
{
    return u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><pelmora><response><message>OK</message>"
           u"<code>0</code><iserror>0</iserror></response>"_s +
           meta + u"<data>"_s + data + u"</data></pelmora>"_s;
}

// Reads the update count at the moment of the call. Actions that change records call it after
// taking their numbers, so the reply's count includes the client's own change. `chunkHigh` is
// ignored unless `withHigh` is set.
QString FakeCloudServer::metaBlock(const QString& action, int chunkHigh, bool withHigh) const
{
    QString meta = u"<meta><action>%1</action><user><id>%2</id><name>%3</name></user>"
                   u"<clearcount>%4</clearcount><updatecount>%5</updatecount>"
                   u"<time>%6</time>"_s
                       .arg(action, EscapedStrings::escapedXMLString(m_userID),
                            EscapedStrings::escapedXMLString(m_userName))
                       .arg(m_clearCount)
                       .arg(m_updateCount)
                       .arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s));
    if (withHigh)
        meta += u"<chunkhighusn>%1</chunkhighusn>"_s.arg(chunkHigh);
    return meta + u"</meta>"_s;
}

QString FakeCloudServer::stateReply(int afterUSN) const
{
    int total = 0;
    int updates = 0;
    int deletes = 0;
    for (const FakeCloudRecord& record : m_records) {
        total += record.deleted ? 0 : 1;
        // The total covers all live records, while the other two count only what is newer than
        // `afterUSN`. With live records at 1 and 3, a deleted one at 2 and `afterUSN` 1, the total
        // is 2, with one update and one delete.
        if (record.usn > afterUSN)
            (record.deleted ? deletes : updates) += 1;
    }
    const QString meta =
        u"<meta><action>getsyncstate</action><time>%1</time><updatecount>%2</updatecount>"
        u"<fullsyncbefore>2020-01-01 00:00:00</fullsyncbefore><iscleared>0</iscleared>"
        u"<total>%3</total><updates>%4</updates><deletes>%5</deletes>"
        u"<user><id>%6</id><name>%7</name></user><clearcount>%8</clearcount>"
        u"<sizechunk>%9</sizechunk><sizeupdates>1</sizeupdates>"_s
            .arg(QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s))
            .arg(m_updateCount)
            .arg(total)
            .arg(updates)
            .arg(deletes)
            .arg(EscapedStrings::escapedXMLString(m_userID),
                 EscapedStrings::escapedXMLString(m_userName))
            .arg(m_clearCount)
            .arg(m_downChunk) +
        u"<sizedeletes>%1</sizedeletes></meta>"_s.arg(m_deleteChunk);
    return reply(meta, QString());
}

QString FakeCloudServer::recordWithCounters(const QString& hash, const FakeCloudRecord& record)
{
    const QString counters =
        u"<usn>%1</usn><deleted>%2</deleted>"_s.arg(record.usn).arg(record.deleted ? 1 : 0);
    // A deleted record is sent as its hash and counters only. The same form serves a record that
    // has no XML yet, such as one made by a cover upload.
    if (record.deleted || record.xml.isEmpty())
        return u"<comic><hash>%1</hash>%2</comic>"_s.arg(EscapedStrings::escapedXMLString(hash),
                                                         counters);
    QString xml = record.xml;
    // Stored XML carries no counters, so they go in just before the last closing tag, as the final
    // children of the comic.
    const qsizetype close = xml.lastIndexOf(u"</comic>"_s);
    if (close >= 0)
        xml.insert(close, counters);
    return xml;
}

QString FakeCloudServer::chunkReply(int afterUSN, int max, const FakeCloudFault& fault) const
{
    QList<std::pair<QString, FakeCloudRecord>> due;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        if (it.value().usn > afterUSN)
            due.append({it.key(), it.value()});
    // The map is ordered by hash, but cutting a chunk is only right in number order: otherwise the
    // announced high number could pass over records not sent yet.
    std::sort(due.begin(), due.end(),
              [](const auto& a, const auto& b) { return a.second.usn < b.second.usn; });
    const bool more = max > 0 && due.size() > max;
    if (more)
        due = due.mid(0, max);
    // With records at 5, 8 and 9 due and a `max` of 2, the chunk holds 5 and 8 and announces 8, so
    // the next request brings 9. A chunk that is not cut announces the update count, even when
    // empty. A `max` of 0 means no limit.
    const int high = more ? due.last().second.usn : m_updateCount;
    // Must come after `high` is taken: the client is told of a number whose record is missing.
    if (fault.kind == FakeCloudFault::Kind::ShortChunk && !due.isEmpty())
        due.removeLast();
    QString data = u"<comicinfo><comiclist>"_s;
    for (const auto& [hash, record] : due)
        data += recordWithCounters(hash, record);
    // Leaves the list and its last record open while `reply` still closes the outer elements, so
    // the XML does not parse.
    if (fault.kind == FakeCloudFault::Kind::CutChunk)
        data += u"<comic><hash>cut-off"_s;
    else
        data += u"</comiclist></comicinfo>"_s;
    if (fault.kind == FakeCloudFault::Kind::NoHighUSN)
        return reply(metaBlock(u"getsyncchunk"_s), data);
    return reply(metaBlock(u"getsyncchunk"_s,
                           fault.kind == FakeCloudFault::Kind::StuckHighUSN ? afterUSN : high,
                           true),
                 data);
}

FakeCloudServer::Answer FakeCloudServer::handle(const QByteArray& contentType,
                                                const QByteArray& body)
{
    // Held until the answer is ready, so a request sees and changes the state as one step. Public
    // methods that lock must not be called from here.
    std::lock_guard lock(m_mutex);
    FakeCloudRequest request;
    request.contentType = contentType;
    request.body = body;
    QByteArray q;
    if (contentType.startsWith("multipart/form-data")) {
        const auto parts = multipart(contentType, body);
        // In a multipart body the request document is the part named "q" and the cover is
        // "picturefile". A body in neither known form leaves `q` empty.
        q = parts.value("q").second;
        const auto picture = parts.value("picturefile");
        const QByteArray head = picture.first;
        const qsizetype nameAt = head.indexOf("filename=\"");
        if (nameAt >= 0)
            request.coverFileName = QString::fromUtf8(
                head.mid(nameAt + 10, head.indexOf('"', nameAt + 10) - nameAt - 10));
        request.coverType = headerValue(head, "Content-Type");
        request.coverBytes = picture.second;
    } else if (body.startsWith("q=")) {
        // The scrambled text follows raw: it is not percent-encoded.
        q = body.mid(2);
    }
    request.document = FakeOnlineProtocol::decodeQueryText(q);
    // When parsing fails the root is null and the fields stay empty, yet the request is still
    // logged and can still meet a fault.
    XmlParseResult parsed = XmlDocument::parse(request.document.toUtf8());
    const XmlNode root = parsed.ok() ? parsed.document->root() : XmlNode();
    request.action = text(root, u"meta/action"_s);
    request.userName = text(root, u"meta/user/name"_s);
    request.passwordDigest = text(root, u"meta/user/password"_s);
    request.afterUSN = text(root, u"data/afterusn"_s).toInt();
    request.max = text(root, u"data/max"_s).toInt();
    if (!root.isNull())
        for (const XmlNode& hash : root.select(u"data//hash"_s))
            request.hashes << hash.text();
    // Logged before faults and the account check, so dropped and refused requests show up as well.
    if (m_keepRequests)
        m_requests.append(request);

    const FakeCloudFault fault = takeFault(request.action);
    Answer answer;
    const auto scrambled = [](const QString& text) { return zippedString(text).toUtf8(); };
    switch (fault.kind) {
    case FakeCloudFault::Kind::IsError:
        answer.body = scrambled(
            u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><pelmora><response>"
            u"<message>%1</message><code>99</code><iserror>1</iserror>"
            u"</response></pelmora>"_s.arg(EscapedStrings::escapedXMLString(fault.message)));
        return answer;
    case FakeCloudFault::Kind::NotXml:
        answer.body = scrambled(u"this is not XML"_s);
        return answer;
    case FakeCloudFault::Kind::EmptyBody:
        return answer;
    case FakeCloudFault::Kind::Drop:
        answer.drop = true;
        return answer;
    case FakeCloudFault::Kind::Delay:
        answer.delayMs = fault.delayMs;
        break;
    // The chunk kinds take effect later, in `chunkReply`. A fault of such a kind with no action
    // set can be used up by another request, where it changes nothing.
    default:
        break;
    }
    // An undecodable document gets this same error, even when no account is set.
    if (root.isNull() || (!m_userName.isEmpty() && (request.userName != m_userName ||
                                                    request.passwordDigest != m_passwordDigest))) {
        answer.body = scrambled(
            u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><pelmora><response><message>Invalid "
            u"user name or password</message><code>2</code><iserror>1</iserror></response>"
            u"</pelmora>"_s);
        return answer;
    }

    QString text;
    if (request.action == u"getsyncstate") {
        text = stateReply(request.afterUSN);
    } else if (request.action == u"getsyncchunk") {
        text = chunkReply(request.afterUSN, request.max, fault);
    } else if (request.action == u"update") {
        // Counts only updates that got past the faults and the account check, from the server's
        // creation on.
        ++m_updatesSeen;
        // After `raiseCountBeforeUpdate(2, 3)` and with the count at 10, the second update first
        // adds foreign records 11 to 13, and the pushed one becomes 14. The client so sees a gap
        // it did not cause.
        for (int i = 0; i < m_raiseBeforeUpdate.value(m_updatesSeen); ++i)
            m_records.insert(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                             {u"<comic><hash>other</hash><title>Other client</title></comic>"_s,
                              nextUSN(), false});
        const QString hash = request.hashes.value(0);
        QString xml;
        // Keeps the client's own text between the list tags, 11 being the length of the opening
        // one, and does not rebuild it from the parsed tree.
        if (const qsizetype start = request.document.indexOf(u"<comiclist>"_s); start >= 0) {
            const qsizetype end = request.document.lastIndexOf(u"</comiclist>"_s);
            xml = request.document.mid(start + 11, end - start - 11);
        }
        m_records.insert(hash, {xml, nextUSN(), false});
        // A size set by the test wins over the stored bytes; with 0 the reply carries an empty
        // cover address.
        const qint64 size = m_coverSizes.value(hash, m_covers.value(hash).size());
        const QString item =
            u"<comicinfo><comiclist><comic><hash>%1</hash><coverfront>%2</coverfront>"
            u"<coverfrontfilesize>%3</coverfrontfilesize><coverfrontdefault>%4"
            u"</coverfrontdefault></comic></comiclist></comicinfo>"_s
                .arg(EscapedStrings::escapedXMLString(hash),
                     size ? syncUrl() + u"/covers/"_s + hash : QString())
                .arg(size)
                .arg(EscapedStrings::escapedXMLString(m_coverFrontDefault));
        text = reply(metaBlock(u"update"_s), item);
    } else if (request.action == u"uploadcover") {
        const QString hash = request.hashes.value(0);
        m_covers.insert(hash, request.coverBytes);
        // Only the number moves on; XML and deleted mark stay. A cover for an unknown hash creates
        // a record without XML.
        m_records[hash].usn = nextUSN();
        text = reply(metaBlock(u"uploadcover"_s), QString());
    } else if (request.action == u"delete") {
        // Each hash takes its own number: three deletes at count 20 become 21, 22 and 23.
        for (const QString& hash : std::as_const(request.hashes)) {
            FakeCloudRecord& record = m_records[hash];
            record.deleted = true;
            record.usn = nextUSN();
        }
        text = reply(metaBlock(u"delete"_s), QString());
    } else {
        answer.body = scrambled(u"<?xml version=\"1.0\" encoding=\"utf-8\" ?><pelmora><response>"
                                u"<message>Unknown action</message><code>3</code><iserror>1"
                                u"</iserror></response></pelmora>"_s);
        return answer;
    }
    answer.body = scrambled(text);
    return answer;
}

} // namespace cv::test

#include "moc_FakeCloudServer.cpp"
