#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// A credited person.
class CBCreditPerson : public CBPerson
{
    CV_REFLECTABLE
protected:
    ObjectSet m_creator;
};

} // namespace cv::model
