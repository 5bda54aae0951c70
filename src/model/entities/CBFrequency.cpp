/*
 * Registers a lookup entity with a to-many Series relationship and a derived key that counts its
 * members on each call.
 */
#include "model/entities/CBFrequency.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBFrequency::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBFrequency>(QStringLiteral("CBFrequency"), QStringLiteral("Frequency"),
                                  &CBLookupItem::staticClassInfo())
            .table(QStringLiteral("lookup_value"), true)
            .toMany(QStringLiteral("Series"), &CBFrequency::m_series, QStringLiteral("Series"),
                    QStringLiteral("Frequency"))
            .derived(QStringLiteral("used"), &CBFrequency::used)
            .build();
    return *info;
}

qint64 CBFrequency::used() const
{
    // The name must match the one registered above, since the looked-up property is dereferenced
    // directly.
    return toMany(*propertyNamed(u"Series")).size();
}

} // namespace cv::model
