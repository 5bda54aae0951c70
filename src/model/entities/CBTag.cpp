/*
 * Registers the tag class as an abstract kind of item that adds no properties of its own.
 */
#include "model/entities/CBTag.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBTag::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBTag>(QStringLiteral("CBTag"), QString(), &CBItem::staticClassInfo())
            .abstract()
            .build();
    return *info;
}

} // namespace cv::model
