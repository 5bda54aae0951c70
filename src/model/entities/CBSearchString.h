#pragma once

#include "model/core/Object.h"

namespace cv::model
{

// The search text record of an item, folded into the item's row; the class names the entity
// and is never instantiated.
class CBSearchString : public Object
{
    CV_REFLECTABLE
};

} // namespace cv::model
