#include "model/entities/CBComic.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBLookupItemComic.h"

namespace cv::model
{

const ClassInfo& CBComic::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComic>(QStringLiteral("CBComic"), QStringLiteral("Comic"),
                              &CBBaseBookCollectible::staticClassInfo())
            .table(QStringLiteral("comic"))
            .toOne(QStringLiteral("SeriesGroup"), &CBComic::m_seriesGroup,
                   QStringLiteral("SeriesGroup"), QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("series_group_id"))
            .toOne(QStringLiteral("Imprint"), &CBComic::m_imprint, QStringLiteral("Imprint"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("imprint_id"))
            .toOne(QStringLiteral("Crossover"), &CBComic::m_crossover, QStringLiteral("Crossover"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("crossover_id"))
            .toOne(QStringLiteral("StoryArc"), &CBComic::m_storyArc, QStringLiteral("StoryArc"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("story_arc_id"))
            .toOne(QStringLiteral("Color"), &CBComic::m_color, QStringLiteral("Color"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("color_id"))
            .toOne(QStringLiteral("Age"), &CBComic::m_age, QStringLiteral("Age"),
                   QStringLiteral("Comics"))
            .foreignKey(QStringLiteral("age_id"))
            .toMany(QStringLiteral("Stories"), &CBComic::m_stories, QStringLiteral("ComicStory"),
                    QStringLiteral("Comic"))
            .deleteRule(DeleteRule::Cascade)
            .build();
    return *info;
}

} // namespace cv::model
