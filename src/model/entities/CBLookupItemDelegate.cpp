/*
 * Registers the entity name "LookupItemDelegate" on top of CBItem as an abstract class, so the
 * name is described without any fields or relationships of its own.
 */
#include "model/entities/CBLookupItemDelegate.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBLookupItemDelegate::staticClassInfo()
{
    static const auto info = ClassBuilder<CBLookupItemDelegate>(
                                 QStringLiteral("CBLookupItemDelegate"),
                                 QStringLiteral("LookupItemDelegate"), &CBItem::staticClassInfo())
                                 .abstract()
                                 .build();
    return *info;
}

} // namespace cv::model
