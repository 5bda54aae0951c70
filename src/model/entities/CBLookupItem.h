#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// A pick-list value. Its naming record ("Delegate") is folded into the value itself, so
// "Delegate.DisplayName" reads `DisplayName`.
class CBLookupItem : public CBItem
{
    CV_REFLECTABLE
protected:
    QString m_displayName;
    QString m_name;
    QString m_the;
    QString m_sortName;
    QString m_image;
    QString m_templateImage;
    QString m_imageUrl;
    QString m_uRL;
};

} // namespace cv::model
