#pragma once

#include "model/core/Object.h"

namespace cv::model
{

// The identity record (`UniqueID`). It is folded into its owner's row: "ItemDelegate.UniqueID"
// reads the owner's `UniqueID` (see CBItem); the class names the entity and is never
// instantiated.
class CBItemDelegate : public Object
{
    CV_REFLECTABLE
};

} // namespace cv::model
