#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// A link to a web page or a local file, ranked within its item.
class CBLink : public CBItem
{
    CV_REFLECTABLE
protected:
    QString m_uRL;
    QString m_description;
    qint64 m_typeID = 0;
    qint64 m_rank = 0;
};

} // namespace cv::model
