#include "model/entities/CBPublisher.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBPublisher::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBPublisher>(QStringLiteral("CBPublisher"), QStringLiteral("Publisher"),
                                  &CBLookupItem::staticClassInfo())
            .table(QStringLiteral("lookup_value"), true)
            .toMany(QStringLiteral("BaseBookCollectibles"), &CBPublisher::m_baseBookCollectibles,
                    QStringLiteral("Comic"), QStringLiteral("Publisher"))
            .alias(QStringLiteral("Comics"), QStringLiteral("BaseBookCollectibles"))
            .build();
    return *info;
}

} // namespace cv::model
