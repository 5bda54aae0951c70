#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// A person items are lent to.
class CBLoaner : public CBPerson
{
    CV_REFLECTABLE
protected:
    ObjectSet m_loan;
};

} // namespace cv::model
