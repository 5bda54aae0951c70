/*
 * Fills a search tab from a stored reply first and from the database second. refresh() replays the
 * saved XML as a search already answered, then replaces it with one new query when the last check
 * is old enough. A query that succeeds ends in didShowReply(), which overwrites the stored answer
 * and its date; one that fails ends in didFailReply(), which puts the stored answer back on
 * screen. The user-defaults entries picked by the kind carry this state from one session to the
 * next, and keepsRow() decides which rows of an answer the tab shows.
 */
#include "online/ReleaseListPresenter.h"

#include "document/UserDefaults.h"
#include "online/CBSearchComic.h"
#include "online/OnlineEnvironment.h"
#include "online/OnlineSettings.h"
#include "online/PullListPresenter.h"
#include "online/SearchArchive.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv
{

namespace
{

constexpr qint64 kDaySeconds = 86400;
// Written into the stored map and compared when it is read back, so a value of another shape under
// the same key is ignored.
constexpr char kAnswerClass[] = "CBSearchResultList";

} // namespace

ReleaseListPresenter::ReleaseListPresenter(Kind kind, const SearchResultServices& services,
                                           document::UserDefaults& defaults, QObject* parent)
    : SearchTabPresenter(kind == Kind::NewReleases ? u"CBComicNewReleasesController"_s
                                                   : u"CBComicDailyUpdatesController"_s,
                         services, parent)
    , m_kind(kind)
    , m_defaults(defaults)
{
}

QString ReleaseListPresenter::lastCheckKey() const
{
    return m_kind == Kind::NewReleases
               ? u"kNewReleasesLastCheck"_s
               : QString::fromLatin1(OnlineSettingsKeys::kDailyUpdateLastCheck);
}

QString ReleaseListPresenter::lastResultsKey() const
{
    return m_kind == Kind::NewReleases ? u"kNewReleasesLastResults"_s
                                       : u"kDailyUpdatesLastResults"_s;
}

bool ReleaseListPresenter::isCheckDue(const std::optional<QDateTime>& lastCheck,
                                      const QDateTime& now)
{
    if (!lastCheck || !lastCheck->isValid())
        return true;
    // Integer division counts whole days: after 47 h 59 min, 172740 / 86400 gives 1 and no check
    // is due; at 48 h it gives 2. It also rounds a date one hour ahead to 0 days, which is why the
    // sign is tested on its own below.
    const qint64 days = lastCheck->secsTo(now) / kDaySeconds;
    // A date ahead of now means the clock was set back; waiting for it would block every check.
    return days >= kDaysBetweenChecks || lastCheck->secsTo(now) < 0;
}

std::optional<QDateTime> ReleaseListPresenter::lastCheck() const
{
    const QVariant stored = m_defaults.value(lastCheckKey());
    QDateTime date = stored.toDateTime();
    // A missing or unreadable value converts to an invalid date; handing it on as "no check" makes
    // isCheckDue() answer true.
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool ReleaseListPresenter::refresh()
{
    // Rows already on screen are left alone, so opening the tab again does not rebuild them.
    if (shownResults().empty())
        showStoredAnswer();
    if (isSearching() || !isCheckDue(lastCheck(), services().environment.now()))
        return false;
    const int type = m_kind == Kind::NewReleases ? ComicQueryNewReleases : ComicQueryDailyUpdates;
    // The replayed answer leaves the queue here; should the new query fail, didFailReply() brings
    // it back from the defaults.
    queue().clear();
    // Remembered for didShowReply(), so the two days count from when the question was asked, not
    // from when the reply came in.
    m_startedAt = services().environment.now();
    enqueue(
        CBSearchComic::newSearchWithType(services().environment, type, {{u"language"_s, u"en"_s}}));
    searchAll();
    return true;
}

void ReleaseListPresenter::dropShownList()
{
    // Cancelling comes first, while the searches are still in the queue.
    cancel();
    QList<int> rows;
    for (int row = 0; row < queue().count(); ++row)
        rows.append(row);
    removeSearches(rows);
}

QVariantMap ReleaseListPresenter::encodeAnswer(int queryType, const QString& resultXML)
{
    return {{QString::fromLatin1(SearchArchive::kClassKey), QString::fromLatin1(kAnswerClass)},
            {u"queryType"_s, queryType},
            {u"resultXML"_s, resultXML}};
}

void ReleaseListPresenter::showStoredAnswer()
{
    // Both tests on the stored map come before the queue is cleared, so an absent or empty answer
    // leaves the current list untouched.
    const QVariantMap stored = m_defaults.value(lastResultsKey()).toMap();
    if (stored.value(QString::fromLatin1(SearchArchive::kClassKey)).toString() !=
        QLatin1String(kAnswerClass))
        return;
    const QString xml = stored.value(u"resultXML"_s).toString();
    if (xml.isEmpty())
        return;
    queue().clear();
    auto search = CBSearchComic::newSearchWithType(
        services().environment, stored.value(u"queryType"_s).toInt(), {{u"language"_s, u"en"_s}});
    search->setResultXML(xml);
    search->restoreIsSearched(true);
    enqueue(std::move(search));
    // The queue was emptied just above, so the restored search is row 0.
    showStoredReply(0);
}

int ReleaseListPresenter::resultCount(const CBSearchResult& row) const
{
    // A row whose issueCount is missing or not a number counts as a single issue: "12" gives 12,
    // an empty text gives 1.
    bool ok = false;
    const int issues = row.detail(u"issueCount"_s).toInt(&ok);
    return ok ? issues : 1;
}

void ReleaseListPresenter::setOwnedSeriesIDs(QSet<qint64> seriesIDs)
{
    // The set is moved into the closure, which then owns it; a later call replaces the whole
    // filter and the old set with it.
    setOwnedSeriesFilter([ids = std::move(seriesIDs)](const CBSearchResult& row) {
        // A series row's online id is its series id.
        const QString text = row.tavID().isEmpty() ? row.detail(u"seriesID"_s) : row.tavID();
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        return ok && id > 0 && ids.contains(id);
    });
}

bool ReleaseListPresenter::keepsRow(const CBSearchResult& row) const
{
    // Without a filter set, every row counts as owned. Daily updates use this answer alone and
    // ignore the selected filter.
    const bool owned = !m_owned || m_owned(row);
    if (m_kind == Kind::DailyUpdates)
        return owned;
    switch (m_selectedFilter) {
    case PullListReleases: {
        const QString series = row.detail(u"seriesID"_s);
        const QVariantList pullList =
            m_defaults.value(QLatin1String(PullListPresenter::kFavoritesKey)).toList();
        // The empty id is refused first because a pull list entry without a seriesID also reads as
        // empty text and would match it.
        return !series.isEmpty() &&
               std::any_of(pullList.begin(), pullList.end(), [&series](const QVariant& entry) {
                   return entry.toMap().value(u"seriesID"_s).toString() == series;
               });
    }
    case CollectionReleases:
        return owned;
    default:
        return true;
    }
}

void ReleaseListPresenter::setSelectedFilter(int filter)
{
    // Choosing the filter already in use does nothing, so the list is not rebuilt for it.
    if (m_kind != Kind::NewReleases || filter == m_selectedFilter)
        return;
    m_selectedFilter = filter;
    // A check on its way is shown through the new filter when it arrives.
    if (!isSearching())
        showStoredAnswer();
}

bool ReleaseListPresenter::addsShowAllRows() const
{
    // New releases list this week's issues of a series; the series has more.
    return m_kind == Kind::NewReleases;
}

void ReleaseListPresenter::didShowReply(CBSearchComic& search)
{
    // Only an answer that arrived and parsed is a check: it is stored with its date.
    m_defaults.setValue(lastResultsKey(), encodeAnswer(search.queryType(), search.resultXML()));
    // When no start time was recorded by refresh(), the time of the reply stands in for it.
    m_defaults.setValue(lastCheckKey(),
                        m_startedAt.isValid() ? m_startedAt : services().environment.now());
}

void ReleaseListPresenter::didFailReply(CBSearchComic& search, int returnCode)
{
    // The last good answer stays in sight and stored; the status says why nothing new came.
    const QString status = failureStatus(search, returnCode);
    search.setSearchStatus(status);
    queue().setSearchStatus(&search, status);
    const QVariantMap stored = m_defaults.value(lastResultsKey()).toMap();
    const QString xml = stored.value(u"resultXML"_s).toString();
    // With nothing stored there is no older answer to fall back on, so the base class handles the
    // failure.
    if (xml.isEmpty()) {
        SearchTabPresenter::didFailReply(search, returnCode);
        return;
    }
    // The failed search itself becomes the carrier of the stored answer: it takes over the old XML
    // and query type and is marked as searched before its row is shown. If it has left the queue,
    // its row is negative and nothing is shown.
    search.setResultXML(xml);
    search.setQueryType(stored.value(u"queryType"_s).toInt());
    const int row = queue().rowOf(&search);
    search.restoreIsSearched(true);
    if (row >= 0)
        showQuery(row);
    // Written a second time after the old answer is shown, so that the failure text is what
    // remains whatever those steps set.
    search.setSearchStatus(status);
    queue().setSearchStatus(&search, status);
}

} // namespace cv

#include "moc_ReleaseListPresenter.cpp"
