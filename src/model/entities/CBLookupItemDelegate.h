#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// The naming record of a pick-list value. It is folded into the value's own row (see
// CBLookupItem); the class names the entity and is never instantiated.
class CBLookupItemDelegate : public CBItem
{
    CV_REFLECTABLE
};

} // namespace cv::model
