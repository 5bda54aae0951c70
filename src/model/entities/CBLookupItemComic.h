#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

// A comic pick-list value; one class for sixteen entities, each with its own rows and numbers.
// Each entity links to comics under the comic's relationship of the entity's name.
class CBLookupItemComic : public CBLookupItem
{
    CV_REFLECTABLE
public:
    // Its comics and, for the entities sections use too, its sections.
    qint64 used() const override;

protected:
    ObjectSet m_comics;
    ObjectSet m_stories;
};

} // namespace cv::model
