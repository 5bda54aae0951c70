#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// A tag object with its own name. The collection's tags are values of the "Tag" pick list
// (CBLookupItemComic); this class names no entity.
class CBTag : public CBItem
{
    CV_REFLECTABLE
};

} // namespace cv::model
