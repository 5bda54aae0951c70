/*
 * Translates a comic or a story into the name and value pairs of an image search: descriptive
 * keywords, fixed extra keywords, and parameters that identify the comic by ids and barcode. The
 * functions only read the entities and keep no state. A missing issue number or series record
 * drops its pair, while other values are passed on even when they are empty.
 */
#include "app/ComicImageSearchTerms.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBSeries.h"

using namespace Qt::StringLiterals;

namespace cv::app::ComicImageSearchTerms
{

namespace
{

QString text(const model::Object& object, QStringView key)
{
    return object.valueForKey(key).toString();
}

// Whole numbers lose their decimals: 12.0 gives "12" and 12.5 gives "12.5".
QString issueText(const std::optional<double>& number)
{
    return number ? QString::number(*number) : QString();
}

} // namespace

QList<CBImageKeyword> keywords(const model::CBComic& comic)
{
    QList<CBImageKeyword> words{{u"series"_s, comic.seriesString()}};
    if (comic.IssueNumber())
        words.append({u"issue"_s, issueText(comic.IssueNumber())});
    words.append({u"publicationyear"_s, text(comic, u"PublicationYear")});
    words.append({u"title"_s, text(comic, u"Title"), false});
    return words;
}

QList<CBImageKeyword> additionalKeywords()
{
    return {{QString::fromLatin1(kImageKeywordTypeString), u"Comic"_s},
            {QString::fromLatin1(kImageKeywordTypeString), u"Wallpaper"_s}};
}

QList<CBImageParam> imageParams(const model::CBComic& comic)
{
    QList<CBImageParam> params{{u"tavcomicid"_s, comic.TAVID()}};
    // The id comes from the linked series record, so a comic without one sends no series id; its
    // series title is still sent below.
    if (const model::CBSeries* series = comic.Series())
        params.append({u"tavseriesid"_s, QString::number(series->TavID())});
    params.append({u"barcode"_s, text(comic, u"ISBN")});
    params.append({u"seriestitle"_s, comic.seriesString()});
    if (comic.IssueNumber())
        params.append({u"issuenr"_s, issueText(comic.IssueNumber())});
    params.append({u"issueext"_s, comic.IssueExtension()});
    return params;
}

QList<CBImageParam> notificationParams(const model::CBComic& comic)
{
    return {{u"tavcomicid"_s, comic.TAVID()},
            {u"title"_s, text(comic, u"Title")},
            {u"barcode"_s, text(comic, u"ISBN")}};
}

// Unlike a comic, a story contributes no publication year.
QList<CBImageKeyword> storyKeywords(const model::CBComicStory& story)
{
    QList<CBImageKeyword> words{{u"series"_s, text(story, u"seriesString")}};
    if (story.IssueNumber())
        words.append({u"issue"_s, issueText(story.IssueNumber())});
    words.append({u"title"_s, story.Title(), false});
    return words;
}

} // namespace cv::app::ComicImageSearchTerms
