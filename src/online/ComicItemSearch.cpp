/*
 * Prepares a comic query for a comic or for one story inside it and hands it to the caller, who
 * owns it. Both entry points reduce their subject to the same identity values, which one helper
 * copies into the search. A subject with a usable online id gets a details query, any other a
 * match query. What only one kind of subject has, a barcode or the story itself, is added
 * afterwards.
 */
#include "online/ComicItemSearch.h"

#include "model/entities/CBCollectible.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBSeries.h"
#include "online/CBSearchComic.h"
#include "online/OnlineTexts.h"

using namespace Qt::StringLiterals;

namespace cv::ComicItemSearch
{

namespace
{

// What a comic and a section both say of themselves.
struct Identity {
    QString onlineId;
    // Not owned; null leaves both series id and series title unset.
    const model::CBSeries* series = nullptr;
    // Empty means no number, which differs from issue 0, sent as "0".
    std::optional<double> issueNumber;
    QString issueExtension;
};

std::unique_ptr<CBSearchComic> makeSearch(OnlineEnvironment& environment, int queryType,
                                          const Identity& identity, model::CBComic& comic)
{
    auto search = std::make_unique<CBSearchComic>(environment);
    search->setSearchStatus(QLatin1String(OnlineTexts::kNotSearched));
    search->setQueryType(queryType);
    search->setLanguage(u"en"_s);
    search->setCollectible(&comic);
    search->setComicID(identity.onlineId);
    if (identity.series) {
        // Id and title are tested separately, so a series with id 0 can still supply its title.
        if (identity.series->TavID() != 0)
            search->setSeriesID(QString::number(identity.series->TavID()));
        if (!identity.series->DisplayName().isEmpty())
            search->setSeriesTitle(identity.series->DisplayName());
    }
    // The default number format drops a zero fraction: 12.0 becomes "12", 1.5 stays "1.5".
    if (identity.issueNumber)
        search->setIssueNumber(QString::number(*identity.issueNumber));
    if (!identity.issueExtension.isEmpty())
        search->setIssueExtension(identity.issueExtension);
    return search;
}

} // namespace

std::unique_ptr<CBSearchComic> generateSearch(OnlineEnvironment& environment, model::CBComic& comic)
{
    const int type = comic.isLinked() ? ComicQueryDetailsForUpdate : ComicQueryMatch;
    auto search = makeSearch(
        environment, type,
        {comic.tavID(), comic.Series(), comic.IssueNumber(), comic.IssueExtension()}, comic);
    if (const QString barcode = comic.valueForKey(u"ISBN").toString(); !barcode.isEmpty())
        search->setBarcode(barcode);
    return search;
}

std::unique_ptr<CBSearchComic> generateSearchWithStory(OnlineEnvironment& environment,
                                                       model::CBComic& comic,
                                                       model::CBComicStory& story)
{
    const QString id = story.TAVID();
    // Empty or non-numeric text converts to 0 and so counts as unlinked, while the never-link
    // marker needs its own comparison.
    const bool unlinked = id.toLongLong() <= 0 || id == model::kNeverLinkTavID;
    auto search =
        makeSearch(environment, unlinked ? ComicQueryMatch : ComicQueryDetailsForUpdate,
                   {id, story.Series(), story.IssueNumber(), story.IssueExtension()}, comic);
    // The collectible remains the enclosing comic; this call ties the search to the story.
    search->setStory(&story);
    return search;
}

} // namespace cv::ComicItemSearch
