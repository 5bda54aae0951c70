#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

class CBComic;

// A character appearance, ranked within its item.
class CBCharacter : public CBItem
{
    CV_REFLECTABLE
protected:
    qint64 m_rank = 0;
    CBComic* m_comic = nullptr;
};

} // namespace cv::model
