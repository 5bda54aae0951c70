/*
 * Runs one request at a time against the online database and turns its outcome into a result code,
 * a failure text and the unscrambled reply. A subclass supplies the address through
 * makeQueryForType(); startSearching() opens a connection for it, onConnectionFinished() collects
 * the outcome, readReply() classifies it and queueFinish() announces it.
 * startSearchingSynchronously() shares the classification but waits in a local event loop and
 * emits nothing. m_isSearching guards both ways of starting, and cancelSearching() acts only while
 * it is set.
 */
#include "online/CBSearch.h"

#include "foundation/CBDebugger.h"
#include "foundation/Scrambler.h"
#include "online/ConnectionAlert.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/OnlineTexts.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

// RFC 2396's marks and reserved characters; letters and digits are never escaped.
const QByteArray kLegalUrlCharacters = QByteArrayLiteral("-_.!~*'();/?:@&=+$,");

// Two bytes or fewer count as a failed search without being unscrambled; three bytes are already
// read as a reply.
constexpr int kShortReplyBytes = 3;

} // namespace

CBSearch::CBSearch(OnlineEnvironment& environment, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
{
}

CBSearch::~CBSearch() = default;

// The cast drops part seconds: a limit of 1500 ms would answer 1.
int CBSearch::timeOut() const
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::seconds>(m_environment.limits().timeout).count());
}

// Parts after the third are ignored, and a part that is not wholly a number becomes 0: "3.1" gives
// 3, 1, 0 and "1.2b.4" gives 1, 0, 4.
std::array<int, 3> CBSearch::versionNumbers(const QString& version)
{
    std::array<int, 3> numbers{0, 0, 0};
    const QStringList parts = version.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < parts.size() && i < 3; ++i)
        numbers[static_cast<size_t>(i)] = parts[i].trimmed().toInt();
    return numbers;
}

// The order is part of the request, and an empty account name or token keeps its place. The items
// are not escaped yet; mangleQueryArray() does that.
QStringList CBSearch::basicQuery() const
{
    const OnlineSettings& settings = m_environment.settings();
    const OnlineAccount account = settings.account();
    const std::array<int, 3> version = versionNumbers(settings.applicationVersion());
    return {QString::number(protocolVersion()),
            account.name,
            account.token,
            account.flag ? QStringLiteral("1") : QStringLiteral("0"),
            QString::number(version[0]),
            QString::number(version[1]),
            QString::number(version[2]),
            QStringLiteral("M")};
}

// A space becomes "%20" and a percent sign "%25", so an escaped item never contains the delimiter
// that mangleQueryArray() puts between items.
QString CBSearch::escapedQueryItem(const QString& item)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(item, kLegalUrlCharacters));
}

QString CBSearch::mangleQueryArray(const QueryItems& items)
{
    QStringList escaped;
    escaped.reserve(items.size());
    for (const QueryItem& item : items) {
        // Stops at the gap, so items after it are dropped even if they are present. An empty item
        // stays and shows as two delimiters in a row: "a", "", "b" is joined as "a", two spaces,
        // "b".
        if (!item)
            break;
        escaped.append(escapedQueryItem(*item));
    }
    return mangledString(escaped.join(queryDelimeter()));
}

QString CBSearch::todayDate() const
{
    return m_environment.now().addSecs(-86400).toString(QStringLiteral("yyyy-MM-dd"));
}

// The last reply, failure text and HTTP status are kept. Passing false also keeps the status text,
// on which canSubmitMissing() depends.
void CBSearch::resetSearch(bool resetStatus)
{
    m_isSearched = false;
    m_isExactMatch = false;
    m_isAdded = false;
    if (resetStatus)
        m_searchStatus = QString::fromLatin1(OnlineTexts::kNotSearched);
}

// Compares the status text itself. No code in this class sets the "no results" status, so whoever
// evaluates the reply has to set it with exactly this constant.
bool CBSearch::canSubmitMissing() const
{
    return m_searchStatus == QLatin1String(OnlineTexts::kNoResults);
}

void CBSearch::determineMatchType()
{
    m_isExactMatch = m_resultXML.contains(QLatin1String(OnlineTexts::kExactMatchMarker));
}

CBURLConnection::Limits CBSearch::connectionLimits() const
{
    const TransportLimits& limits = m_environment.limits();
    return {static_cast<int>(limits.timeout.count()), limits.maxReplyBytes};
}

void CBSearch::startSearching()
{
    if (m_isSearching)
        return;
    m_isSearching = true;
    m_searchStatus = QString::fromLatin1(OnlineTexts::kSearching);

    // Strict mode rejects a malformed address instead of repairing it.
    const QUrl url(makeQueryForType(m_queryType), QUrl::StrictMode);
    // The query is the parent, so destroying it also ends a running request. The signals are
    // connected only afterwards, which relies on the connection not finishing inside its
    // constructor.
    auto* connection = new CBURLConnection(m_environment.network(), url, connectionLimits(), this);
    m_urlConnection = connection;
    connect(connection, &CBURLConnection::didFinishLoadingData, this,
            &CBSearch::onConnectionFinished);
    connect(connection, &CBURLConnection::didUpdateProgress, this, [this](float progress) {
        if (progress > 0)
            QMetaObject::invokeMethod(
                this, [this, progress] { emit searchDidUpdate(this, progress); },
                Qt::QueuedConnection);
    });

    // The description is taken now and carried by value, so the notice shows the text as it was
    // when the search started.
    const QString description = searchDescription();
    QMetaObject::invokeMethod(
        this, [this, description] { emit searchDidStartSearching(this, description); },
        Qt::QueuedConnection);
}

void CBSearch::cancelSearching()
{
    if (!m_isSearching)
        return;
    // m_isSearched keeps its earlier value, so cancelling a first search leaves the query not
    // searched.
    m_isSearching = false;
    if (CBURLConnection* connection = m_urlConnection) {
        // Cleared first, so urlConnection() already answers null while the connection is being
        // stopped.
        m_urlConnection = nullptr;
        connection->stop();
        connection->deleteLater();
    }
    // Queued behind progress notices that were posted earlier, so those may still arrive, but
    // before this one.
    queueFinish(SearchCancelled);
}

void CBSearch::onConnectionFinished(const QByteArray& data, TransportError error)
{
    QUrl url;
    QString networkError;
    // Status, address and error text are copied out before the connection is given up. It is
    // disconnected too, so nothing it emits before its deletion can reach this query.
    if (CBURLConnection* connection = m_urlConnection) {
        m_urlConnection = nullptr;
        m_lastHttpStatus = connection->httpStatus();
        url = connection->url();
        networkError = connection->errorString();
        connection->disconnect(this);
        connection->deleteLater();
    }
    m_isSearching = false;
    m_isSearched = true;
    // Reset because readReply() looks for the marker only when there are bytes to read; otherwise
    // the answer of an earlier request would remain.
    m_isExactMatch = false;
    m_searchStatus = QString::fromLatin1(OnlineTexts::kProcessing);

    bool connectionFailure = false;
    const int code = readReply(data, error, &connectionFailure);
    // Set before any signal goes out, so the alert and the receivers of the failure and end
    // notices can read it.
    m_failureText = describeFailure(url, error, networkError, code);
    if (connectionFailure) {
        // The alert is modal: the owner may drop the query meanwhile.
        const QPointer<CBSearch> self(this);
        emit connectionDidFail(this);
        if (self)
            showConnectionAlert(m_environment, m_failureText);
        // Members must not be touched once the query is gone, and no end notice is sent for it.
        if (!self)
            return;
    }
    queueFinish(code);
}

int CBSearch::readReply(const QByteArray& data, TransportError error, bool* connectionFailure)
{
    *connectionFailure = false;

    bool unreadable = error == TransportError::TooLarge;
    // The bytes of an exchange that failed (a connection closed half-way through the reply) are
    // no reply: a part of one may still unscramble into a part of a document.
    if (error == TransportError::None && data.size() >= kShortReplyBytes) {
        const QString text = unmangledString(QString::fromUtf8(data));
        if (text.isNull())
            unreadable = true;
        else
            m_resultXML = text;
        determineMatchType();
    } else if (error == TransportError::None) {
        return SearchFailed; // too short to be a reply
    }

    // The order of these checks decides the code. Time-outs and oversized replies leave first, so
    // just InvalidAddress and ConnectionFailed count as connection failures and bring up the
    // alert.
    if (error == TransportError::TimedOut)
        return SearchTimedOut;
    if (unreadable)
        return SearchServerError;
    if (error != TransportError::None) {
        *connectionFailure = true;
        return SearchFailed;
    }
    return SearchDone;
}

QString CBSearch::describeFailure(const QUrl& url, TransportError error,
                                  const QString& networkError, int returnCode)
{
    if (returnCode == SearchDone)
        return {};
    const QString server = url.host().isEmpty() ? QStringLiteral("The online database")
                           : url.port() > 0     ? u"%1:%2"_s.arg(url.host()).arg(url.port())
                                                : url.host();
    switch (error) {
    case TransportError::InvalidAddress:
        return url.isEmpty() || url.host().isEmpty()
                   ? QStringLiteral("No address is set for the online database.")
                   : QStringLiteral("The address of the online database is not a web address.");
    case TransportError::ConnectionFailed:
        return networkError.isEmpty() ? u"%1 could not be reached."_s.arg(server)
                                      : u"%1 could not be reached: %2."_s.arg(server, networkError);
    case TransportError::TimedOut:
        return u"%1 did not answer in time."_s.arg(server);
    case TransportError::TooLarge:
        return u"%1 sent a reply that is too large."_s.arg(server);
    // The exchange itself worked, so the result code tells the rest: SearchServerError for a reply
    // that could not be unscrambled, otherwise one that was too short.
    case TransportError::None:
        break;
    }
    return returnCode == SearchServerError
               ? u"%1 sent a reply that could not be read."_s.arg(server)
               : u"%1 sent an empty reply."_s.arg(server);
}

// Bound to this query, so Qt drops the pending call if the query is destroyed first.
void CBSearch::queueFinish(int returnCode)
{
    QMetaObject::invokeMethod(
        this, [this, returnCode] { emit searchDidFinish(this, returnCode); }, Qt::QueuedConnection);
}

int CBSearch::startSearchingSynchronously()
{
    if (m_isSearching)
        return SearchFailed;
    m_isSearching = true;
    m_searchStatus = QString::fromLatin1(OnlineTexts::kSearching);

    // A network manager may be used only on its own thread, hence a local one. Declared before the
    // connection, it is also destroyed after it.
    QNetworkAccessManager network;
    const QUrl url(makeQueryForType(m_queryType), QUrl::StrictMode);
    CBURLConnection connection(network, url, connectionLimits());
    QByteArray data;
    TransportError error = TransportError::None;
    QEventLoop loop;
    // The lambda writes to locals by reference, which holds because loop.exec() keeps this frame
    // alive until quit() is called.
    connect(&connection, &CBURLConnection::didFinishLoadingData, &loop,
            [&](const QByteArray& bytes, TransportError transportError) {
                data = bytes;
                error = transportError;
                m_lastHttpStatus = connection.httpStatus();
                loop.quit();
            });
    loop.exec();

    m_isSearching = false;
    m_isSearched = true;
    m_isExactMatch = false;
    bool connectionFailure = false;
    // The connection failure flag is not used here: the caller gets SearchFailed and can read the
    // reason from failureText().
    const int code = readReply(data, error, &connectionFailure);
    m_failureText = describeFailure(url, error, connection.errorString(), code);
    return code;
}

} // namespace cv

#include "moc_CBSearch.cpp"
