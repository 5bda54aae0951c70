#include "model/entities/CBComicStory.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"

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
            .build();
    return *info;
}

} // namespace cv::model
