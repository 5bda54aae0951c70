#pragma once

#include "model/entities/CBPerson.h"

namespace cv::model
{

// A value of a user-defined pick list or checkbox list; `FieldMetaKey` names its field.
class CBUserDefinedLookupItem : public CBPerson
{
    CV_REFLECTABLE
protected:
    QString m_fieldMetaKey;
};

} // namespace cv::model
