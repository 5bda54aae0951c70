#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

// The publishing frequency of series.
class CBFrequency : public CBLookupItem
{
    CV_REFLECTABLE
protected:
    ObjectSet m_series;
};

} // namespace cv::model
