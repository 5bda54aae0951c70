/*
 * Describes the owner entity, kept in the "person" table, and counts the items linked to it
 * through their "Owner" relationship.
 */
#include "model/entities/CBOwner.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBOwner::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBOwner>(QStringLiteral("CBOwner"), QStringLiteral("Owner"),
                              &CBPerson::staticClassInfo())
            .table(QStringLiteral("person"), true)
            .toMany(QStringLiteral("Collectibles"), &CBOwner::m_collectibles,
                    QStringLiteral("Collectible"), QStringLiteral("Owner"))
            .derived(QStringLiteral("used"), &CBOwner::used)
            .build();
    return *info;
}

// The property is dereferenced unchecked, so "Collectibles" must stay declared under this name in
// staticClassInfo.
qint64 CBOwner::used() const
{
    return toMany(*propertyNamed(u"Collectibles")).size();
}

} // namespace cv::model
