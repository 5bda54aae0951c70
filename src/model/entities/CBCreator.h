#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

class CBComic;

// A credit: a credited person in a role, ranked within its item.
class CBCreator : public CBItem
{
    CV_REFLECTABLE
protected:
    qint64 m_rank = 0;
    qint64 m_roleID = 0;
    CBComic* m_comic = nullptr;
};

} // namespace cv::model
