/*
 * Turns a comic query's fields into the address that is requested. A query type selects both an
 * endpoint path and an ordered item list, and makeQueryForType joins host, path and the scrambled
 * items, giving a null string as soon as one of them cannot be formed. Fields arrive through their
 * setters, or by name through newSearchWithType. Storing a barcode can also reset the query,
 * unlike storing the other fields.
 */
#include "online/CBSearchComic.h"

#include "online/OnlineAddress.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/OnlineTexts.h"

#include <stdexcept>

namespace cv
{

namespace
{

constexpr int kDaySeconds = 86400;

} // namespace

CBSearchComic::CBSearchComic(OnlineEnvironment& environment, QObject* parent)
    : CBSearch(environment, parent)
{
    setSearchStatus(QString::fromLatin1(OnlineTexts::kNotSearched));
}

std::unique_ptr<CBSearchComic> CBSearchComic::newSearchWithType(OnlineEnvironment& environment,
                                                                int queryType,
                                                                const QVariantMap& parameters)
{
    auto search = std::make_unique<CBSearchComic>(environment);
    search->setSearchStatus(QString::fromLatin1(OnlineTexts::kNotSearched));
    search->setQueryType(queryType);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        // A value that QVariant cannot turn into text arrives as an empty string and is stored
        // like that; only an unknown name throws.
        const QString value = it.value().toString();
        if (it.key() == QLatin1String("barcode"))
            search->setBarcode(value);
        else if (it.key() == QLatin1String("seriesTitle"))
            search->setSeriesTitle(value);
        else if (it.key() == QLatin1String("language"))
            search->setLanguage(value);
        else if (it.key() == QLatin1String("seriesID"))
            search->setSeriesID(value);
        else if (it.key() == QLatin1String("updateType"))
            search->setUpdateType(value);
        else if (it.key() == QLatin1String("comicID"))
            search->setComicID(value);
        else if (it.key() == QLatin1String("issueTitle"))
            search->setIssueTitle(value);
        else if (it.key() == QLatin1String("issueNumber"))
            search->setIssueNumber(value);
        else if (it.key() == QLatin1String("issueExtension"))
            search->setIssueExtension(value);
        else if (it.key() == QLatin1String("dateString"))
            search->setDateString(value);
        else
            throw std::invalid_argument("CBSearchComic has no field named " +
                                        it.key().toStdString());
    }
    return search;
}

QString CBSearchComic::endpointForType(int queryType)
{
    switch (queryType) {
    case ComicQuerySeriesSearch:
        return QStringLiteral("/searchseries.php");
    case ComicQueryDailyUpdates:
        return QStringLiteral("/dailyupdates.php");
    case ComicQueryNewReleases:
        return QStringLiteral("/newreleases.php");
    case ComicQueryIssueList:
    case ComicQueryDetailsForAdd:
    case ComicQueryDetailsForUpdate:
    case ComicQueryMatchDetails:
        return QStringLiteral("/details.php");
    case ComicQueryMatch:
    case ComicQueryMatchAgain:
        return QStringLiteral("/searchmatch.php");
    case ComicQuerySeriesUpdates:
        return QStringLiteral("/updatesdetails.php");
    case ComicQueryMissingBarcode:
        return QStringLiteral("/missing.php");
    // ComicQueryExactSeries, ComicQueryXMLImport and unknown numbers end here. The null path makes
    // makeQueryForType stop before it asks for the host.
    default:
        return {};
    }
}

// The items carry no field names, so their order is part of the protocol: a new or moved item
// shifts the meaning of those after it. The case groups must stay in step with endpointForType,
// since types that share an endpoint here also share a list.
QueryItems CBSearchComic::queryItemsForType(int queryType) const
{
    QueryItems items;
    for (const QString& item : basicQuery())
        items.append(item);
    switch (queryType) {
    case ComicQuerySeriesSearch:
        items << m_seriesTitle << m_language << m_seriesID << m_barcode;
        break;
    case ComicQueryDailyUpdates:
        // The last-check item may be missing, and it stands ahead of the language and the update
        // type.
        items << m_seriesID << dailyUpdateLastCheck() << m_language << m_updateType;
        break;
    case ComicQueryNewReleases:
        items << m_seriesID << todayDate() << m_language << m_updateType;
        break;
    case ComicQueryIssueList:
    case ComicQueryDetailsForAdd:
    case ComicQueryDetailsForUpdate:
    case ComicQueryMatchDetails:
        items << m_seriesID << m_comicID << m_language;
        break;
    case ComicQueryMatch:
    case ComicQueryMatchAgain:
        items << m_seriesID << m_seriesTitle << m_issueTitle << m_issueNumber << m_issueExtension
              << m_language;
        break;
    case ComicQuerySeriesUpdates:
        items << m_seriesID << m_dateString << m_updateType << m_language;
        break;
    case ComicQueryMissingBarcode:
        items << m_seriesTitle << m_issueNumber << m_issueExtension << m_barcode;
        break;
    default:
        break;
    }
    return items;
}

QString CBSearchComic::makeQueryForType(int queryType) const
{
    const QString endpoint = endpointForType(queryType);
    if (endpoint.isEmpty())
        return {};
    const QString address = OnlineAddress::onHost(environment().settings().queryHost(), endpoint);
    if (address.isEmpty())
        return {};
    // Tests for null, not for empty: a null text means no query could be made, while an empty but
    // non-null one would still give an address ending in "?q=".
    const QString queryText = mangleQueryArray(queryItemsForType(queryType));
    if (queryText.isNull())
        return {};
    // Scrambled text is Base64: its '+', '/' and '=' go out as they are.
    return QStringLiteral("%1?q=%2").arg(address, queryText);
}

QueryItem CBSearchComic::dailyUpdateLastCheck() const
{
    const std::optional<QDateTime> lastCheck = environment().settings().dailyUpdateLastCheck();
    if (!lastCheck || !lastCheck->isValid())
        return std::nullopt;
    // The later of the two moments is never used, so the span asked for covers at least a day.
    // With now at Friday noon, a check made on Friday at 9:00 gives Thursday's date, and one made
    // on Monday gives Monday's.
    const QDateTime dayAgo = environment().now().addSecs(-kDaySeconds);
    const QDateTime earlier = *lastCheck < dayAgo ? *lastCheck : dayAgo;
    // Converted to local time before formatting, because near midnight the same moment falls on
    // different calendar days in UTC and in the user's zone.
    return earlier.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

void CBSearchComic::resetQueueSearch()
{
    CBSearch::resetQueueSearch();
    // Set after the base reset, so a reused query starts as a series search whatever type it had
    // before.
    setQueryType(ComicQuerySeriesSearch);
}

bool CBSearchComic::isResultExactMatch() const
{
    // An exact match counts only for a query that holds a barcode; the same flag on a title search
    // answers false.
    return isExactMatch() && !m_barcode.isEmpty();
}

QString CBSearchComic::description() const
{
    return QStringLiteral("seriesTitle: %1, seriesID: %2, issueTitle: %3, barcode: %4")
        .arg(m_seriesTitle, m_seriesID, m_issueTitle, m_barcode);
}

void CBSearchComic::setBarcode(const QString& barcode)
{
    // Writing back the text the query already holds (a binding refreshing itself) is no change.
    if (!m_barcode.isEmpty() && barcode.constData() == m_barcode.constData())
        return;
    // The test above compares buffers, not characters: a copy sharing the stored text is ignored,
    // while equal text in a buffer of its own counts as a change. The new text is stored before
    // the reset, and clearing an already empty barcode also gets this far.
    m_barcode = barcode;
    if (isDecoded())
        resetSearch(true);
}

} // namespace cv

#include "moc_CBSearchComic.cpp"
