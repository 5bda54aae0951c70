#pragma once

#include "model/entities/CBStory.h"

namespace cv::model
{

class CBComic;
class CBSeries;

// A section (story) of a comic.
class CBComicStory : public CBStory
{
    CV_REFLECTABLE
protected:
    CBComic* m_comic = nullptr;
    // The section's own credits, characters and series (their records name it back).
    ObjectSet m_creators;
    ObjectSet m_characters;
    CBSeries* m_series = nullptr;
};

} // namespace cv::model
