/*
 * Maps one C++ class onto many comic pick-list entities and counts their uses. The class
 * description starts from "Age" and adds the other entities, then tells for each of them which
 * relationship of the comic points back to the value. The count relies on the "Comics" and
 * "Stories" relationships declared there.
 */
#include "model/entities/CBLookupItemComic.h"

#include "model/core/ClassBuilder.h"

namespace cv::model
{

const ClassInfo& CBLookupItemComic::staticClassInfo()
{
    // "Age" is the inverse given with "Comics" itself, so the entities added to it need their own
    // inverseForEntity line. Most inverses repeat the entity's name, but "Genre" pairs with
    // "Genres" and "Tag" with "Tags". A new entity needs an entry in both places. The aliases let
    // code that asks for "Collectibles" or "BaseBookCollectibles" reach the same comics.
    static const auto info =
        ClassBuilder<CBLookupItemComic>(QStringLiteral("CBLookupItemComic"), QStringLiteral("Age"),
                                        &CBLookupItem::staticClassInfo())
            .entities({QStringLiteral("Color"), QStringLiteral("Condition"),
                       QStringLiteral("Country"), QStringLiteral("Crossover"),
                       QStringLiteral("Edition"), QStringLiteral("Format"), QStringLiteral("Genre"),
                       QStringLiteral("Imprint"), QStringLiteral("Language"),
                       QStringLiteral("Location"), QStringLiteral("PrintedBy"),
                       QStringLiteral("SeriesGroup"), QStringLiteral("Store"),
                       QStringLiteral("StoryArc"), QStringLiteral("Tag")})
            .table(QStringLiteral("lookup_value"), true)
            .toMany(QStringLiteral("Comics"), &CBLookupItemComic::m_comics, QStringLiteral("Comic"),
                    QStringLiteral("Age"))
            .inverseForEntity(QStringLiteral("Color"), QStringLiteral("Color"))
            .inverseForEntity(QStringLiteral("Condition"), QStringLiteral("Condition"))
            .inverseForEntity(QStringLiteral("Country"), QStringLiteral("Country"))
            .inverseForEntity(QStringLiteral("Crossover"), QStringLiteral("Crossover"))
            .inverseForEntity(QStringLiteral("Edition"), QStringLiteral("Edition"))
            .inverseForEntity(QStringLiteral("Format"), QStringLiteral("Format"))
            .inverseForEntity(QStringLiteral("Genre"), QStringLiteral("Genres"))
            .inverseForEntity(QStringLiteral("Imprint"), QStringLiteral("Imprint"))
            .inverseForEntity(QStringLiteral("Language"), QStringLiteral("Language"))
            .inverseForEntity(QStringLiteral("Location"), QStringLiteral("Location"))
            .inverseForEntity(QStringLiteral("PrintedBy"), QStringLiteral("PrintedBy"))
            .inverseForEntity(QStringLiteral("SeriesGroup"), QStringLiteral("SeriesGroup"))
            .inverseForEntity(QStringLiteral("Store"), QStringLiteral("Store"))
            .inverseForEntity(QStringLiteral("StoryArc"), QStringLiteral("StoryArc"))
            .inverseForEntity(QStringLiteral("Tag"), QStringLiteral("Tags"))
            .toMany(QStringLiteral("Stories"), &CBLookupItemComic::m_stories,
                    QStringLiteral("ComicStory"), QStringLiteral("Color"))
            .alias(QStringLiteral("BaseBookCollectibles"), QStringLiteral("Comics"))
            .alias(QStringLiteral("Collectibles"), QStringLiteral("Comics"))
            .derived(QStringLiteral("used"), &CBLookupItemComic::used)
            .build();
    return *info;
}

// "Comics" is dereferenced without a check and so must stay declared in staticClassInfo, while
// "Stories" is read by key because it may be nil and then adds 0. Five comics and two stories give
// 7.
qint64 CBLookupItemComic::used() const
{
    // Entities without sections answer nil for "Stories".
    return toMany(*propertyNamed(u"Comics")).size() + valueForKey(u"Stories").toObjects().size();
}

} // namespace cv::model
