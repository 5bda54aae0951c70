#include "model/entities/CBCreator.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBComicStory.h"
#include "model/entities/CBCreditPerson.h"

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
            .toOne(QStringLiteral("CreditPerson"), &CBCreator::m_creditPerson,
                   QStringLiteral("CreditPerson"), QStringLiteral("Creator"))
            .foreignKey(QStringLiteral("person_id"))
            .toOne(QStringLiteral("Story"), &CBCreator::m_story, QStringLiteral("ComicStory"),
                   QStringLiteral("Creators"))
            .foreignKey(QStringLiteral("story_id"))
            .build();
    return *info;
}

} // namespace cv::model
