#pragma once

#include "model/entities/CBStory.h"

namespace cv::model
{

class CBComic;

// A section (story) of a comic.
class CBComicStory : public CBStory
{
    CV_REFLECTABLE
protected:
    CBComic* m_comic = nullptr;
};

} // namespace cv::model
