#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

class CBFrequency;

// A series. `TavID` is its identity in the online database (0: not linked).
class CBSeries : public CBLookupItem
{
    CV_REFLECTABLE
protected:
    qint64 m_tavID = 0;
    ObjectSet m_baseBookCollectibles;
    ObjectSet m_stories;
    CBFrequency* m_frequency = nullptr;
};

} // namespace cv::model
