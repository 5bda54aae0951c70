#pragma once

#include "model/entities/CBBaseBookCollectible.h"

namespace cv::model
{

class CBLookupItemComic;

// A comic issue or trade paperback: the comic pick lists and its sections.
class CBComic : public CBBaseBookCollectible
{
    CV_REFLECTABLE
protected:
    CBLookupItemComic* m_seriesGroup = nullptr;
    CBLookupItemComic* m_imprint = nullptr;
    CBLookupItemComic* m_crossover = nullptr;
    CBLookupItemComic* m_storyArc = nullptr;
    CBLookupItemComic* m_color = nullptr;
    CBLookupItemComic* m_age = nullptr;
    ObjectSet m_stories;
};

} // namespace cv::model
