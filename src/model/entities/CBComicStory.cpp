#include "model/entities/CBComicStory.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"
#include "model/entities/CBSeries.h"

namespace cv::model
{

const ClassInfo& CBComicStory::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBComicStory>(QStringLiteral("CBComicStory"), QStringLiteral("ComicStory"),
                                   &CBStory::staticClassInfo())
            .table(QStringLiteral("story"))
            .toOne(QStringLiteral("Comic"), &CBComicStory::m_comic, QStringLiteral("Comic"),
                   QStringLiteral("Stories"))
            .foreignKey(QStringLiteral("comic_id"))
            .toMany(QStringLiteral("Creators"), &CBComicStory::m_creators,
                    QStringLiteral("Creator"), QStringLiteral("Story"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toMany(QStringLiteral("Characters"), &CBComicStory::m_characters,
                    QStringLiteral("Character"), QStringLiteral("Story"))
            .orderedBy(QStringLiteral("Rank"))
            .deleteRule(DeleteRule::Cascade)
            .toOne(QStringLiteral("Series"), &CBComicStory::m_series, QStringLiteral("Series"),
                   QStringLiteral("Stories"))
            .foreignKey(QStringLiteral("series_id"))
            .build();
    return *info;
}

} // namespace cv::model
