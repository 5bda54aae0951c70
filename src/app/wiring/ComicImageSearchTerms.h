#pragma once

#include "online/CBImageKeyword.h"
#include "online/CBImageParam.h"

#include <QList>

namespace cv::model
{
class CBComic;
class CBComicStory;
} // namespace cv::model

namespace cv::app
{

// What the cover image search is told of an owned comic or one of its stories: the keywords the
// window offers as checkboxes, the parameters that identify the item to the service and those of
// the notification sent when a picture is used.
namespace ComicImageSearchTerms
{

// "series", "issue" (only with an issue number), "publicationyear", and "title" unchecked.
QList<CBImageKeyword> keywords(const model::CBComic& comic);
// The words the backdrop searches add.
QList<CBImageKeyword> additionalKeywords();
// "tavcomicid", "tavseriesid" (with a series), "barcode", "seriestitle", "issuenr" (with an
// issue number), "issueext".
QList<CBImageParam> imageParams(const model::CBComic& comic);
// "tavcomicid", "title", "barcode".
QList<CBImageParam> notificationParams(const model::CBComic& comic);

// A story: "series", "issue" (only with an issue number), and "title" unchecked.
QList<CBImageKeyword> storyKeywords(const model::CBComicStory& story);

} // namespace ComicImageSearchTerms

} // namespace cv::app
