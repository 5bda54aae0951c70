#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

class CBCollectible;
class CBLoaner;

// A loan of an item. An item keeps every loan in its history and the current or last one
// apart.
class CBLoan : public CBItem
{
    CV_REFLECTABLE
protected:
    CBCollectible* m_collectibleLast = nullptr;
    CBCollectible* m_collectibleHistory = nullptr;
    CBLoaner* m_loaner = nullptr;
};

} // namespace cv::model
