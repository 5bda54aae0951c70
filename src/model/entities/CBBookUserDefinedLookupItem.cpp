#include "model/entities/CBBookUserDefinedLookupItem.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBBookUserDefinedLookupItem::staticClassInfo()
{
    static const auto info = ClassBuilder<CBBookUserDefinedLookupItem>(
                                 QStringLiteral("CBBookUserDefinedLookupItem"), QString(),
                                 &CBUserDefinedLookupItem::staticClassInfo())
                                 .abstract()
                                 .build();
    return *info;
}

} // namespace cv::model
