#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

// A comic pick-list value; one class for sixteen entities, each with its own rows and numbers.
// Each entity links to comics under the comic's relationship of the entity's name.
class CBLookupItemComic : public CBLookupItem
{
    CV_REFLECTABLE
protected:
    ObjectSet m_comics;
    ObjectSet m_stories;
};

} // namespace cv::model
