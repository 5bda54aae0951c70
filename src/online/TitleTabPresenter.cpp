#include "online/TitleTabPresenter.h"

#include "online/CBSearchComic.h"

using namespace Qt::StringLiterals;

namespace cv
{

TitleTabPresenter::TitleTabPresenter(const SearchResultServices& services, QObject* parent)
    : SearchTabPresenter(QString::fromLatin1(kClassName), services, parent)
{
}

bool TitleTabPresenter::queueTitle(const QString& title, const QString& issueNumber)
{
    const QString series = title.simplified();
    if (series.isEmpty())
        return false;
    QVariantMap parameters{{u"seriesTitle"_s, series}, {u"language"_s, u"en"_s}};
    if (!issueNumber.trimmed().isEmpty())
        parameters.insert(u"issueNumber"_s, issueNumber.trimmed());
    enqueue(CBSearchComic::newSearchWithType(services().environment, ComicQuerySeriesSearch,
                                             parameters));
    return true;
}

QStringList TitleTabPresenter::completions(const QString& typed) const
{
    const QString prefix = typed.trimmed();
    QStringList matches;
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
    const int issues = row.detail(u"issueCount"_s).toInt(&ok);
    if (ok)
        return issues;
    if (!row.children().empty())
        return static_cast<int>(row.children().size());
    return 1;
}

} // namespace cv
