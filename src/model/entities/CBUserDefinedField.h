#pragma once

#include "model/core/Object.h"

namespace cv::model
{

// The definition of a user-defined field.
class CBUserDefinedField : public Object
{
    CV_REFLECTABLE
};

} // namespace cv::model
