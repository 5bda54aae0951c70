#pragma once

#include "model/entities/CBLink.h"

namespace cv::model
{

class CBComic;

// A link of a book-like item; one class for web links ("OnlineLink") and local files
// ("LocalLink"), each entity with its own rows, numbers and inverse.
class CBLinkBaseBookCollectible : public CBLink
{
    CV_REFLECTABLE
protected:
    CBComic* m_comic = nullptr;
};

} // namespace cv::model
