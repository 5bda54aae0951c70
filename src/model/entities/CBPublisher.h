#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

// A publisher.
class CBPublisher : public CBLookupItem
{
    CV_REFLECTABLE
protected:
    ObjectSet m_baseBookCollectibles;
};

} // namespace cv::model
