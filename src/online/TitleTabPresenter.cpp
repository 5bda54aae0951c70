/*
 * Keeps the search queue down to a single title query and offers completions from the collection's
 * own series. performSearch either cancels the running query or replaces the old one and starts
 * the new one, relying on the base class for the queue and the searching. The completion list is
 * separate state, filled from outside through setOwnSeriesTitles.
 */
#include "online/TitleTabPresenter.h"

#include "online/CBSearchComic.h"

using namespace Qt::StringLiterals;

namespace cv
{

TitleTabPresenter::TitleTabPresenter(const SearchResultServices& services, QObject* parent)
    : SearchTabPresenter(QString::fromLatin1(kClassName), services, parent)
{
}

bool TitleTabPresenter::performSearch(const QString& title)
{
    if (isSearching()) {
        abandonSearch();
        return false;
    }
    // Without a title the query goes with neither title nor language, as the user asked.
    const QString series = title.simplified();
    QVariantMap parameters;
    if (!series.isEmpty())
        parameters = {{u"seriesTitle"_s, series}, {u"language"_s, u"en"_s}};
    // The old rows go before the new query is enqueued, so the removal cannot take the new one
    // with it.
    QList<int> previous;
    for (int row = 0; row < queue().count(); ++row)
        previous << row;
    removeSearches(previous);
    enqueue(CBSearchComic::newSearchWithType(services().environment, ComicQuerySeriesSearch,
                                             parameters));
    searchAll();
    return true;
}

bool TitleTabPresenter::saveQueue(const QString& /*supportFolder*/) const
{
    // Nothing needs storing, so this counts as success.
    return true;
}

int TitleTabPresenter::restoreQueue(const QString& /*supportFolder*/,
                                    OnlineEnvironment& /*environment*/)
{
    return 0;
}

void TitleTabPresenter::setOwnSeriesTitles(QStringList titles)
{
    // An unchanged list emits no signal.
    if (titles == m_ownSeries)
        return;
    m_ownSeries = std::move(titles);
    emit ownSeriesTitlesChanged(m_ownSeries);
}

QStringList TitleTabPresenter::completions(const QString& typed) const
{
    const QString prefix = typed.trimmed();
    QStringList matches;
    // Every title starts with an empty prefix, so without this check blank input would offer the
    // whole collection.
    if (prefix.isEmpty())
        return matches;
    for (const QString& title : m_ownSeries) {
        if (title.startsWith(prefix, Qt::CaseInsensitive) && !matches.contains(title))
            matches << title;
    }
    matches.sort(Qt::CaseInsensitive);
    return matches;
}

int TitleTabPresenter::resultCount(const CBSearchResult& row) const
{
    // A series search counts the issues found, not the series.
    bool ok = false;
    // A numeric count wins, even 0; otherwise the children are counted, and a row without any
    // counts as 1.
    const int issues = row.detail(u"issueCount"_s).toInt(&ok);
    if (ok)
        return issues;
    if (!row.children().empty())
        return static_cast<int>(row.children().size());
    return 1;
}

} // namespace cv

#include "moc_TitleTabPresenter.cpp"
