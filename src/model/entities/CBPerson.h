#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

// A person-like pick-list value. Its naming record ("Delegate") is folded into the person.
class CBPerson : public CBItem
{
    CV_REFLECTABLE
protected:
    QString m_displayName;
    QString m_firstName;
    QString m_lastName;
    QString m_the;
    QString m_sortName;
    QString m_image;
    QString m_templateImage;
    QString m_imageUrl;
    QString m_uRL;
};

} // namespace cv::model
