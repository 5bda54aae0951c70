#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// The naming record of a person. It is folded into the person's own row (see CBPerson); the
// class names the entity and is never instantiated.
class CBPersonDelegate : public CBItem
{
    CV_REFLECTABLE
};

} // namespace cv::model
