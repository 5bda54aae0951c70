/*
 * Keeps the followed series as a list of maps in the user defaults and shows them through the
 * ordinary search tab. Each change reads the list with storedEntries(), writes it back whole and
 * calls reload(), so the rows are rebuilt from what was stored. reload() hands a series search a
 * reply made from the stored list, while expand() starts a fetch for one series.
 */
#include "online/PullListPresenter.h"

#include "document/UserDefaults.h"
#include "foundation/CBString.h"
#include "online/CBSearchComic.h"
#include "online/ComicReplyParser.h"
#include "online/SearchArchive.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv
{

PullListPresenter::PullListPresenter(const SearchResultServices& services,
                                     document::UserDefaults& defaults, QObject* parent)
    : SearchTabPresenter(u"CBComicFavoritesController"_s, services, parent)
    , m_defaults(defaults)
{
}

QVariantList PullListPresenter::storedEntries() const
{
    QVariantList entries;
    for (const QVariant& entry : m_defaults.value(QLatin1String(kFavoritesKey)).toList()) {
        const QVariantMap map = entry.toMap();
        // The methods that change the list start from this filtered copy, so an entry passed over
        // here is gone from the defaults after their next write.
        if (map.value(QString::fromLatin1(SearchArchive::kClassKey)).toString() ==
                QLatin1String(kEntryClass) &&
            !map.value(u"seriesID"_s).toString().isEmpty())
            entries << map;
    }
    return entries;
}

QStringList PullListPresenter::seriesIDs() const
{
    QStringList ids;
    for (const QVariant& entry : storedEntries())
        ids << entry.toMap().value(u"seriesID"_s).toString();
    return ids;
}

bool PullListPresenter::addSeries(const CBSearchResult& series)
{
    const QString id = series.detail(u"seriesID"_s);
    // The id is what removeSeries() finds a series by, so an empty or repeated one is refused
    // before anything is written.
    if (id.isEmpty() || seriesIDs().contains(id))
        return false;
    QVariantList entries = storedEntries();
    // The title falls back to the row's description when the row carries no series title.
    entries << QVariantMap{
        {QString::fromLatin1(SearchArchive::kClassKey), QString::fromLatin1(kEntryClass)},
        {u"seriesID"_s, id},
        {u"title"_s, series.detail(u"seriesTitle"_s).isEmpty() ? series.description()
                                                               : series.detail(u"seriesTitle"_s)},
        {u"publisherName"_s, series.detail(u"publisherName"_s)}};
    m_defaults.setValue(QLatin1String(kFavoritesKey), entries);
    reload();
    return true;
}

bool PullListPresenter::removeSeries(const QString& seriesID)
{
    QVariantList entries = storedEntries();
    const qsizetype before = entries.size();
    entries.removeIf([&](const QVariant& e) { return e.toMap().value(u"seriesID"_s) == seriesID; });
    // An unchanged size means no entry matched; neither the defaults nor the rows are touched
    // then.
    if (entries.size() == before)
        return false;
    m_defaults.setValue(QLatin1String(kFavoritesKey), entries);
    reload();
    return true;
}

void PullListPresenter::sortByTitle(bool ascending)
{
    QVariantList entries = storedEntries();
    std::stable_sort(
        entries.begin(), entries.end(), [ascending](const QVariant& a, const QVariant& b) {
            const int order = CBString::alphaNumericCompare(a.toMap().value(u"title"_s).toString(),
                                                            b.toMap().value(u"title"_s).toString());
            // Both directions compare strictly, as std::stable_sort needs. Equal titles answer
            // false either way, so they keep their stored order in a descending sort too.
            return ascending ? order < 0 : order > 0;
        });
    m_defaults.setValue(QLatin1String(kFavoritesKey), entries);
    reload();
}

void PullListPresenter::reload()
{
    // The stored series read as a list reply, so their rows are the series rows of any search.
    QString xml = u"<data>"_s;
    for (const QVariant& entry : storedEntries()) {
        const QVariantMap map = entry.toMap();
        // Escaping keeps the reply well formed when a title holds an ampersand or an angle
        // bracket. One arg() call fills in all three values, so a title that itself contains "%3"
        // is left as it is.
        xml += u"<match><series_id>%1</series_id><title>%2</title>"
               "<publishername>%3</publishername></match>"_s.arg(
                   map.value(u"seriesID"_s).toString().toHtmlEscaped(),
                   map.value(u"title"_s).toString().toHtmlEscaped(),
                   map.value(u"publisherName"_s).toString().toHtmlEscaped());
    }
    xml += u"</data>"_s;
    // The old query goes first, so the new one lands in row 0, the row shown below.
    queue().clear();
    auto search = CBSearchComic::newSearchWithType(services().environment, ComicQuerySeriesSearch,
                                                   {{u"language"_s, u"en"_s}});
    search->setResultXML(xml);
    search->restoreIsSearched(true);
    enqueue(std::move(search));
    showQuery(0);
}

void PullListPresenter::expand(CBSearchResult& result)
{
    // Rows below a series, and rows with nothing under them, have no issue list to renew.
    if (result.parentResult() || !result.hasChildren())
        return;
    // Issues of a followed series change; each look asks the database again.
    result.setChildren({});
    result.setIsLoaded(false);
    // The row's last fetch turned it into an issue list; it asks for the series' issues again.
    result.setQueryType(ComicQuerySeriesSearch);
    // The row is reloaded while it is empty and before the fetch starts, so the old issues do not
    // stand in for the new ones.
    reloadItem(result, false);
    result.fetchResult();
}

} // namespace cv

#include "moc_PullListPresenter.cpp"
