/*
 * Registers the entity name "PersonDelegate" on top of CBItem as an abstract class that declares
 * no fields or relationships of its own.
 */
#include "model/entities/CBPersonDelegate.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBPersonDelegate::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBPersonDelegate>(QStringLiteral("CBPersonDelegate"),
                                       QStringLiteral("PersonDelegate"), &CBItem::staticClassInfo())
            .abstract()
            .build();
    return *info;
}

} // namespace cv::model
