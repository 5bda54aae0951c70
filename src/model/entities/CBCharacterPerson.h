/*
 * Adds an alias and a set of appearances to a person.
 */
#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// A character.
class CBCharacterPerson : public CBPerson
{
    CV_REFLECTABLE
protected:
    QString m_alias;
    ObjectSet m_character;
};

} // namespace cv::model
