#include "model/entities/CBCreator.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"

namespace cv::model
{

const ClassInfo& CBCreator::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBCreator>(QStringLiteral("CBCreator"), QStringLiteral("Creator"),
                                &CBItem::staticClassInfo())
            .table(QStringLiteral("credit"))
            .attr(QStringLiteral("Rank"), &CBCreator::m_rank)
            .attr(QStringLiteral("RoleID"), &CBCreator::m_roleID)
            .toOne(QStringLiteral("Comic"), &CBCreator::m_comic, QStringLiteral("Comic"),
                   QStringLiteral("Creators"))
            .foreignKey(QStringLiteral("comic_id"))
            .build();
    return *info;
}

} // namespace cv::model
