#include "online/LinkSearches.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBSeries.h"
#include "online/CBSearchComic.h"

#include <optional>

namespace cv
{

namespace
{

// 2 as "2", 2.5 as "2.5": the number as the reader typed it, without a trailing ".0".
QString numberText(std::optional<double> number)
{
    return number ? QString::number(*number, 'g', 15) : QString();
}

void setSeries(CBSearchComic& search, const model::CBSeries* series)
{
    if (!series)
        return;
    if (series->TavID() > 0)
        search.setSeriesID(QString::number(series->TavID()));
    search.setSeriesTitle(series->DisplayName());
}

} // namespace

std::unique_ptr<CBSearchComic> makeLinkSearch(OnlineEnvironment& environment,
                                              const document::QueuedSearch& target)
{
    auto search = std::make_unique<CBSearchComic>(environment);
    search->setQueryType(ComicQueryMatch);
    // The match endpoint answers in the language asked for; an empty one is no language at all.
    search->setLanguage(QStringLiteral("en"));
    if (const auto* section = dynamic_cast<const model::CBComicStory*>(target.section)) {
        setSeries(*search, section->Series());
        search->setIssueNumber(numberText(section->IssueNumber()));
        search->setIssueExtension(section->IssueExtension());
    } else if (const auto* comic = dynamic_cast<const model::CBComic*>(target.item)) {
        setSeries(*search, comic->Series());
        search->setIssueNumber(numberText(comic->IssueNumber()));
        search->setIssueExtension(comic->IssueExtension());
        search->setBarcode(comic->getBarcode());
    }
    return search;
}

} // namespace cv
