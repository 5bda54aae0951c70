/*
 * Supplies the cover image search with its keywords and parameters in the online layer's types.
 * For a comic the terms are worked out by the model, and the functions here only copy them entry
 * by entry, keeping their order. For a story the list is put together here from the story's own
 * fields.
 */
#include "app/wiring/ComicImageSearchTerms.h"

#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/xml/ComicImageSearchTerms.h"

using namespace Qt::StringLiterals;

namespace cv::app::ComicImageSearchTerms
{

namespace
{

QString text(const model::Object& object, QStringView key)
{
    return object.valueForKey(key).toString();
}

QString issueText(const std::optional<double>& number)
{
    // QString::number drops a zero fraction, so 12.0 gives "12" and 1.5 gives "1.5"; without a
    // number the text is empty.
    return number ? QString::number(*number) : QString();
}

QList<CBImageKeyword> toKeywords(const model::ImageSearchKeywords& words)
{
    QList<CBImageKeyword> list;
    for (const model::ImageSearchKeyword& word : words)
        list.append({word.type, word.value, word.defaultChecked});
    return list;
}

QList<CBImageParam> toParams(const model::ImageSearchParams& params)
{
    QList<CBImageParam> list;
    for (const model::ImageSearchParam& param : params)
        list.append({param.name, param.value});
    return list;
}

} // namespace

// The comic's own terms come from the model; the window takes them in the online layer's types.
QList<CBImageKeyword> keywords(const model::CBComic& comic)
{
    return toKeywords(model::ComicImageSearchTerms::keywords(comic));
}

QList<CBImageKeyword> additionalKeywords()
{
    return toKeywords(model::ComicImageSearchTerms::additionalKeywords());
}

QList<CBImageParam> imageParams(const model::CBComic& comic)
{
    return toParams(model::ComicImageSearchTerms::params(comic));
}

QList<CBImageParam> notificationParams(const model::CBComic& comic)
{
    return toParams(model::ComicImageSearchTerms::notificationParams(comic));
}

QList<CBImageKeyword> storyKeywords(const model::CBComicStory& story)
{
    // The series entry is added even when its text is empty, while an absent issue number leaves
    // its entry out, so the list has two or three entries.
    QList<CBImageKeyword> words{{u"series"_s, text(story, u"seriesString")}};
    if (story.IssueNumber())
        words.append({u"issue"_s, issueText(story.IssueNumber())});
    // The false is defaultChecked, so the title starts unchecked.
    words.append({u"title"_s, story.Title(), false});
    return words;
}

} // namespace cv::app::ComicImageSearchTerms
