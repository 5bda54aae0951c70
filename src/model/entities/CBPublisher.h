#pragma once

#include "model/entities/CBLookupItem.h"

namespace cv::model
{

// A publisher.
class CBPublisher : public CBLookupItem
{
    CV_REFLECTABLE
public:
    // The number of items.
    qint64 used() const override;
    static QStringList editLookupKeys();
    static QStringList editLookupColumns();

protected:
    ObjectSet m_baseBookCollectibles;
};

} // namespace cv::model
