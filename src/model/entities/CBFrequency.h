#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

// The publishing frequency of series.
class CBFrequency : public CBLookupItem
{
    CV_REFLECTABLE
public:
    // The number of series published at this frequency.
    qint64 used() const override;

protected:
    ObjectSet m_series;
};

} // namespace cv::model
