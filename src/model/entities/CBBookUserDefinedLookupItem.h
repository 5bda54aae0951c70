#pragma once

#include "model/entities/CBUserDefinedLookupItem.h"

namespace cv::model
{

// A user-defined list value of book-like items.
class CBBookUserDefinedLookupItem : public CBUserDefinedLookupItem
{
    CV_REFLECTABLE
};

} // namespace cv::model
