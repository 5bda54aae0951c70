#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// A story: a section of an item, ranked within it.
class CBStory : public CBItem
{
    CV_REFLECTABLE
protected:
    QString m_title;
    qint64 m_rank = 0;
};

} // namespace cv::model
