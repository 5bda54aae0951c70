#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

class CBComic;
class CBComicStory;
class CBCreditPerson;

// A credit: a credited person in a role, ranked within its item.
class CBCreator : public CBItem
{
    CV_REFLECTABLE
protected:
    qint64 m_rank = 0;
    qint64 m_roleID = 0;
    CBComic* m_comic = nullptr;
    CBCreditPerson* m_creditPerson = nullptr;
    CBComicStory* m_story = nullptr;
};

} // namespace cv::model
