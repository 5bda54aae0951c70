#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// A story: a section of an item, ranked within it.
class CBStory : public CBItem
{
    CV_REFLECTABLE
public:
    // Sections hold the values of fields on the section list.
    int getTableViewType() const override { return 9; }

protected:
    QString m_title;
    qint64 m_rank = 0;
    ObjectSet m_userDefinedLookupItems;
};

} // namespace cv::model
