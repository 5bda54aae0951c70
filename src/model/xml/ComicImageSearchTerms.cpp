/*
 * Builds the name and value lists of an image search from a comic, which it only reads. A missing
 * issue number or series drops its entry, while other missing values stay in the list as empty
 * text.
 */
#include "model/xml/ComicImageSearchTerms.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"
#include "model/entities/RankedRecords.h"

namespace cv::model
{

namespace
{

// Nil becomes an empty string here, so callers need no test of their own.
QString text(const CBComic& comic, QStringView key)
{
    const Value value = comic.valueForKey(key);
    return value.isNil() ? QString() : value.toString();
}

QString issueNumber(const CBComic& comic)
{
    return comic.IssueNumber() ? issueNumberText(*comic.IssueNumber()) : QString();
}

} // namespace

namespace ComicImageSearchTerms
{

ImageSearchKeywords keywords(const CBComic& comic)
{
    ImageSearchKeywords list{{QStringLiteral("series"), comic.seriesString()}};
    // Tests for presence, not value, so an issue 0 still gets its keyword.
    if (comic.IssueNumber())
        list.append({QStringLiteral("issue"), issueNumber(comic)});
    list.append({QStringLiteral("publicationyear"), text(comic, u"PublicationYear")});
    list.append({QStringLiteral("title"), text(comic, u"Title"), false});
    return list;
}

ImageSearchKeywords additionalKeywords()
{
    // Both entries share one name, so the list cannot be turned into a map without losing one.
    return {{QStringLiteral("string"), QStringLiteral("Comic")},
            {QStringLiteral("string"), QStringLiteral("Wallpaper")}};
}

ImageSearchParams params(const CBComic& comic)
{
    ImageSearchParams list{{QStringLiteral("tavcomicid"), comic.TAVID()}};
    // The series id is sent without a look at its value: 0 goes out as "0".
    if (const CBSeries* series = comic.Series())
        list.append({QStringLiteral("tavseriesid"), QString::number(series->TavID())});
    list.append({QStringLiteral("barcode"), comic.getBarcode()});
    list.append({QStringLiteral("seriestitle"), comic.seriesString()});
    if (comic.IssueNumber())
        list.append({QStringLiteral("issuenr"), issueNumber(comic)});
    list.append({QStringLiteral("issueext"), comic.IssueExtension()});
    return list;
}

ImageSearchParams notificationParams(const CBComic& comic)
{
    // These three entries are present for every comic, with empty text where it has no title.
    return {{QStringLiteral("tavcomicid"), comic.TAVID()},
            {QStringLiteral("title"), text(comic, u"Title")},
            {QStringLiteral("barcode"), comic.getBarcode()}};
}

} // namespace ComicImageSearchTerms

} // namespace cv::model
