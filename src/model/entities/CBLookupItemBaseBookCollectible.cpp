/*
 * Describes an abstract class that adds no entity name, stored field or relationship to
 * CBLookupItem; the description is built on the first call and reused afterwards.
 */
#include "model/entities/CBLookupItemBaseBookCollectible.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBLookupItemBaseBookCollectible::staticClassInfo()
{
    static const auto info = ClassBuilder<CBLookupItemBaseBookCollectible>(
                                 QStringLiteral("CBLookupItemBaseBookCollectible"), QString(),
                                 &CBLookupItem::staticClassInfo())
                                 .abstract()
                                 .build();
    return *info;
}

} // namespace cv::model
