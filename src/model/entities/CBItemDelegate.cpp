/*
 * Registers the abstract entity "ItemDelegate" with the reflection layer; its description is built
 * on the first call and the same object is returned afterwards.
 */
#include "model/entities/CBItemDelegate.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBItemDelegate::staticClassInfo()
{
    static const auto info = ClassBuilder<CBItemDelegate>(QStringLiteral("CBItemDelegate"),
                                                          QStringLiteral("ItemDelegate"), nullptr)
                                 .abstract()
                                 .build();
    return *info;
}

} // namespace cv::model
