#include "model/entities/CBLinkBaseBookCollectible.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"

namespace cv::model
{

const ClassInfo& CBLinkBaseBookCollectible::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLinkBaseBookCollectible>(QStringLiteral("CBLinkBaseBookCollectible"),
                                                QStringLiteral("OnlineLink"),
                                                &CBLink::staticClassInfo())
            .entities({QStringLiteral("LocalLink")})
            .table(QStringLiteral("link"), true)
            .toOne(QStringLiteral("Comic"), &CBLinkBaseBookCollectible::m_comic,
                   QStringLiteral("Comic"), QStringLiteral("OnlineLinks"))
            .foreignKey(QStringLiteral("comic_id"))
            .inverseForEntity(QStringLiteral("LocalLink"), QStringLiteral("LocalLinks"))
            .build();
    return *info;
}

} // namespace cv::model
