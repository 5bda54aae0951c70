#include "model/entities/CBStory.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBStory::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBStory>(QStringLiteral("CBStory"), QString(), &CBItem::staticClassInfo())
            .abstract()
            .attr(QStringLiteral("Title"), &CBStory::m_title)
            .attr(QStringLiteral("Rank"), &CBStory::m_rank)
            .toMany(QStringLiteral("UserDefinedLookupItem"), &CBStory::m_userDefinedLookupItems,
                    QStringLiteral("UserDefinedLookupItem"), QStringLiteral("Stories"))
            .manyToMany(QStringLiteral("story_udf_value"))
            .build();
    return *info;
}

} // namespace cv::model
