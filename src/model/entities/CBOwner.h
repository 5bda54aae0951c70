#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// The owner of items.
class CBOwner : public CBPerson
{
    CV_REFLECTABLE
public:
    // The number of items.
    qint64 used() const override;

protected:
    ObjectSet m_collectibles;
};

} // namespace cv::model
