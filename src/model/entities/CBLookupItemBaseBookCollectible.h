#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

// A pick-list value of book-like items.
class CBLookupItemBaseBookCollectible : public CBLookupItem
{
    CV_REFLECTABLE
public:
    qint64 used() const override { return valueForKey(u"BaseBookCollectibles").toObjects().size(); }
};

} // namespace cv::model
