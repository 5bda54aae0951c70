#include "model/entities/CBSeries.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBFrequency.h"

namespace cv::model
{

const ClassInfo& CBSeries::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBSeries>(QStringLiteral("CBSeries"), QStringLiteral("Series"),
                               &CBLookupItem::staticClassInfo())
            .table(QStringLiteral("lookup_value"), true)
            .attr(QStringLiteral("TavID"), &CBSeries::m_tavID)
            .toMany(QStringLiteral("BaseBookCollectibles"), &CBSeries::m_baseBookCollectibles,
                    QStringLiteral("Comic"), QStringLiteral("Series"))
            .toMany(QStringLiteral("Stories"), &CBSeries::m_stories, QStringLiteral("ComicStory"),
                    QStringLiteral("Series"))
            .toOne(QStringLiteral("Frequency"), &CBSeries::m_frequency, QStringLiteral("Frequency"),
                   QStringLiteral("Series"))
            .foreignKey(QStringLiteral("frequency_id"))
            .alias(QStringLiteral("Comics"), QStringLiteral("BaseBookCollectibles"))
            .build();
    return *info;
}

} // namespace cv::model
