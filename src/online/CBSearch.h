#pragma once

#include "online/CBURLConnection.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace cv
{

class OnlineEnvironment;

// One item of a request; a missing item (nullopt) ends the list, an empty text is sent.
using QueryItem = std::optional<QString>;
using QueryItems = QList<QueryItem>;

// A query of the online database: the product-neutral part. It builds the common items of every
// request, escapes, joins and scrambles the item list, sends it as an HTTP GET, unscrambles the
// reply into `resultXML()` and reports start, progress and end with a result code
// (SearchReturnCode). Product queries add their own items and endpoints.
//
// Notices are queued to the query's thread, so they arrive after the current event has been
// handled, also while a modal window runs. A connection failure emits connectionDidFail() at once
// (a waiting add run stops on it), then shows the connection alert, then queues the end notice.
//
// Lives on one thread; the environment must outlive it.
class CBSearch : public QObject
{
    Q_OBJECT
public:
    explicit CBSearch(OnlineEnvironment& environment, QObject* parent = nullptr);
    ~CBSearch() override;

    // Item 1 of every request.
    virtual int protocolVersion() const { return 100; }
    // Request time-out in seconds (from the environment's limits; 30 unless set).
    int timeOut() const;
    static QString queryDelimeter() { return QStringLiteral(" "); }
    virtual QString searchDescription() const { return QStringLiteral("Searching"); }

    // The eight items that begin every request: protocol version, account name, account token,
    // account flag, the three version numbers, "M".
    QStringList basicQuery() const;
    // Escapes each item, joins them with single spaces up to the first missing item, and
    // scrambles the result; a null text when scrambling fails.
    static QString mangleQueryArray(const QueryItems& items);
    // One item percent-escaped as a URL string in UTF-8: everything but RFC 2396's unreserved
    // and reserved characters becomes "%XX".
    static QString escapedQueryItem(const QString& item);
    // Yesterday (now minus one day) as "yyyy-MM-dd".
    QString todayDate() const;

    // The query type that fetches the children of a top-level result.
    virtual int detailsQueryType() const = 0;
    // The full address of a request of that type; empty when the type has no endpoint or the host
    // is not set (starting it then ends as a connection failure).
    virtual QString makeQueryForType(int queryType) const = 0;

    // Marks the query not searched and clears exact match and added; with true also sets the
    // status "Not Searched".
    virtual void resetSearch(bool resetStatus);
    virtual void resetQueueSearch() { resetSearch(true); }

    // Sends the request for the current query type; does nothing while one runs.
    void startSearching();
    // Sends the request and waits for its end on the calling thread, without notices or alert;
    // answers the result code. For worker threads (the cloud sync): it runs its own network
    // manager and event loop there, so the query must live on that thread, which must be a
    // QThread (the time-out is a timer).
    int startSearchingSynchronously();
    // Stops a running request and reports code 3 once; does nothing when idle.
    void cancelSearching();

    // Exact match: the reply holds the marker "<script>details</script>".
    void determineMatchType();
    virtual bool isResultExactMatch() const { return m_isExactMatch; }
    bool canSubmitMissing() const;

    int queryType() const { return m_queryType; }
    void setQueryType(int queryType) { m_queryType = queryType; }
    // The unscrambled reply of the last readable request; a failed one leaves it unchanged.
    QString resultXML() const { return m_resultXML; }
    void setResultXML(const QString& xml) { m_resultXML = xml; }
    bool isSearching() const { return m_isSearching; }
    bool isSearched() const { return m_isSearched; }
    QString searchStatus() const { return m_searchStatus; }
    void setSearchStatus(const QString& status) { m_searchStatus = status; }
    QString errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const QString& message) { m_errorMessage = message; }
    bool isAdded() const { return m_isAdded; }
    void setIsAdded(bool added) { m_isAdded = added; }
    bool isExactMatch() const { return m_isExactMatch; }
    void setIsExactMatch(bool exact) { m_isExactMatch = exact; }
    // Only for rebuilding an archived query: whether it had been searched when it was saved.
    void restoreIsSearched(bool searched) { m_isSearched = searched; }
    // False only while an archived query is being rebuilt.
    bool isDecoded() const { return m_isDecoded; }
    void setIsDecoded(bool decoded) { m_isDecoded = decoded; }
    // The HTTP status of the last reply; 0 when none arrived.
    int lastHttpStatus() const { return m_lastHttpStatus; }
    // What went wrong with the last request, in words for the user ("No address is set for the
    // online database.", "127.0.0.1:8080 did not answer: Connection refused."); empty after a
    // request that was answered.
    QString failureText() const { return m_failureText; }

    // The transport of the running request; null while idle.
    CBURLConnection* urlConnection() const { return m_urlConnection; }

    // "major.minor.build" as three numbers; missing or unreadable parts are 0.
    static std::array<int, 3> versionNumbers(const QString& version);

signals:
    void searchDidStartSearching(cv::CBSearch* search, const QString& description);
    void searchDidFinish(cv::CBSearch* search, int returnCode);
    void searchDidUpdate(cv::CBSearch* search, float progress);
    // The request could not reach the server; sent before the connection alert.
    void connectionDidFail(cv::CBSearch* search);

protected:
    OnlineEnvironment& environment() const { return m_environment; }

private:
    CBURLConnection::Limits connectionLimits() const;
    void onConnectionFinished(const QByteArray& data, TransportError error);
    // Takes in the bytes of a finished request and answers its result code; sets whether the
    // failure was a connection failure.
    int readReply(const QByteArray& data, TransportError error, bool* connectionFailure);
    // The user's words for a failed exchange with `url`; empty for an answered one.
    static QString describeFailure(const QUrl& url, TransportError error,
                                   const QString& networkError, int returnCode);
    void queueFinish(int returnCode);

    OnlineEnvironment& m_environment;
    QPointer<CBURLConnection> m_urlConnection;
    int m_queryType = 0;
    QString m_resultXML;
    QString m_searchStatus;
    QString m_errorMessage;
    QString m_failureText;
    int m_lastHttpStatus = 0;
    bool m_isSearching = false;
    bool m_isSearched = false;
    bool m_isAdded = false;
    bool m_isExactMatch = false;
    bool m_isDecoded = true;
};

} // namespace cv
