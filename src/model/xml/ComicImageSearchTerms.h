#pragma once

#include "model/entities/ImageSearchTerms.h"

namespace cv::model
{

class CBComic;

// What a comic tells the online cover image search about itself: its series, issue number,
// publication year and title as keywords (the title not ticked at first), two fixed extra
// keywords, and its online ids, barcode, series title and issue number as parameters. Entries
// the comic has no value for are left out where the format allows it.
namespace ComicImageSearchTerms
{

ImageSearchKeywords keywords(const CBComic& comic);
ImageSearchKeywords additionalKeywords();
ImageSearchParams params(const CBComic& comic);
ImageSearchParams notificationParams(const CBComic& comic);

} // namespace ComicImageSearchTerms

} // namespace cv::model
