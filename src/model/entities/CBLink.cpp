#include "model/entities/CBLink.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBLink::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLink>(QStringLiteral("CBLink"), QString(), &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("URL"), &CBLink::m_uRL)
            .attr(QStringLiteral("Description"), &CBLink::m_description)
            .attr(QStringLiteral("TypeID"), &CBLink::m_typeID)
            .attr(QStringLiteral("Rank"), &CBLink::m_rank)
            .build();
    return *info;
}

} // namespace cv::model
