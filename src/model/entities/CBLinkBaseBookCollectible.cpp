/*
 * One class serves two entities, "OnlineLink" and "LocalLink", over the table "link". Both reach
 * their item through the relation "Comic", but its inverse list is "OnlineLinks" for the one and
 * "LocalLinks" for the other.
 */
#include "model/entities/CBLinkBaseBookCollectible.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBComic.h"

namespace cv::model
{

const ClassInfo& CBLinkBaseBookCollectible::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBLinkBaseBookCollectible>(QStringLiteral("CBLinkBaseBookCollectible"),
                                                QStringLiteral("OnlineLink"),
                                                &CBLink::staticClassInfo())
            .entities({QStringLiteral("LocalLink")})
            .table(QStringLiteral("link"), true)
            .toOne(QStringLiteral("Comic"), &CBLinkBaseBookCollectible::m_comic,
                   QStringLiteral("Comic"), QStringLiteral("OnlineLinks"))
            .foreignKey(QStringLiteral("comic_id"))
            .inverseForEntity(QStringLiteral("LocalLink"), QStringLiteral("LocalLinks"))
            .alias(QStringLiteral("BaseBookCollectible"), QStringLiteral("Comic"))
            .build();
    return *info;
}

Object* CBLinkBaseBookCollectible::collectible() const
{
    // The property lookup is dereferenced unchecked, so the name must stay the one registered in
    // staticClassInfo.
    return toOne(*propertyNamed(u"Comic"));
}

void CBLinkBaseBookCollectible::didDuplicateFrom(const CBItem& source)
{
    // A source of another class fails the cast, and this step then leaves the relation as it is.
    if (const auto* link = dynamic_cast<const CBLinkBaseBookCollectible*>(&source))
        setToOne(*propertyNamed(u"Comic"), link->collectible());
}

} // namespace cv::model
