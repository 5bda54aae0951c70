#pragma once

#include "model/entities/CBItem.h"

namespace cv::model
{

class CBComic;
class CBComicStory;
class CBCharacterPerson;

// A character appearance, ranked within its item.
class CBCharacter : public CBItem
{
    CV_REFLECTABLE
protected:
    qint64 m_rank = 0;
    CBComic* m_comic = nullptr;
    CBCharacterPerson* m_characterPerson = nullptr;
    CBComicStory* m_story = nullptr;
};

} // namespace cv::model
