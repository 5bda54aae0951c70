/*
 * Links a user-defined list value to the things that use it, keeping book-like items and sections
 * in two relationships with a join table of their own. The add, remove and membership calls go
 * through linkFor, which picks the relationship by the object's kind, so callers can hand over a
 * mixed list. An object of neither kind has no link and is passed over without an error. Counting
 * and listing read the two relationships together.
 */
#include "model/entities/CBBookUserDefinedLookupItem.h"

#include "model/core/ClassBuilder.h"
#include "model/entities/CBBaseBookCollectible.h"
#include "model/entities/CBStory.h"

namespace cv::model
{

const ClassInfo& CBBookUserDefinedLookupItem::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBBookUserDefinedLookupItem>(QStringLiteral("CBBookUserDefinedLookupItem"),
                                                  QStringLiteral("UserDefinedLookupItem"),
                                                  &CBUserDefinedLookupItem::staticClassInfo())
            .table(QStringLiteral("person"), true)
            .toMany(QStringLiteral("BaseBookCollectibles"),
                    &CBBookUserDefinedLookupItem::m_baseBookCollectibles, QStringLiteral("Comic"),
                    QStringLiteral("UserDefinedLookupItem"))
            .manyToMany(QStringLiteral("comic_udf_value"))
            .toMany(QStringLiteral("Stories"), &CBBookUserDefinedLookupItem::m_stories,
                    QStringLiteral("ComicStory"), QStringLiteral("UserDefinedLookupItem"))
            .manyToMany(QStringLiteral("story_udf_value"))
            .derived(QStringLiteral("Collectibles"),
                     &CBBookUserDefinedLookupItem::collectiblesValue)
            .op(QStringLiteral("addItemsObject:"), &CBBookUserDefinedLookupItem::addItemsObject)
            .op(QStringLiteral("removeItemsObject:"),
                &CBBookUserDefinedLookupItem::removeItemsObject)
            .op(QStringLiteral("addCollectibles:"),
                &CBBookUserDefinedLookupItem::addCollectiblesValue)
            .build();
    return *info;
}

const PropertyInfo* CBBookUserDefinedLookupItem::linkFor(const Object* item) const
{
    // Book-like items first: the test is by kind, as the merge of mixed holders relies on.
    if (dynamic_cast<const CBBaseBookCollectible*>(item))
        return propertyNamed(u"BaseBookCollectibles");
    if (dynamic_cast<const CBStory*>(item))
        return propertyNamed(u"Stories");
    // Also reached for a null item, since a dynamic_cast of a null pointer gives null.
    return nullptr;
}

qint64 CBBookUserDefinedLookupItem::used() const
{
    // linkFor gives an object one relationship, so the two sizes add up without counting an object
    // twice: 3 items and 2 sections give 5.
    const PropertyInfo* items = propertyNamed(u"BaseBookCollectibles");
    const PropertyInfo* stories = propertyNamed(u"Stories");
    return toMany(*items).size() + toMany(*stories).size();
}

ObjectList CBBookUserDefinedLookupItem::collectibles() const
{
    // Items come before sections in the list, whatever order they were linked in.
    ObjectList all = toMany(*propertyNamed(u"BaseBookCollectibles")).toList();
    all += toMany(*propertyNamed(u"Stories")).toList();
    return all;
}

void CBBookUserDefinedLookupItem::addItemsObject(Object* item)
{
    if (const PropertyInfo* link = linkFor(item))
        addToMany(*link, item);
}

void CBBookUserDefinedLookupItem::removeItemsObject(Object* item)
{
    if (const PropertyInfo* link = linkFor(item))
        removeFromMany(*link, item);
}

bool CBBookUserDefinedLookupItem::hasItemsObject(const Object* item) const
{
    const PropertyInfo* link = linkFor(item);
    // An object of another kind has no link, and the short circuit answers false before the null
    // pointer is used.
    return link && toMany(*link).contains(item);
}

Value CBBookUserDefinedLookupItem::collectiblesValue() const
{
    return Value(collectibles());
}

void CBBookUserDefinedLookupItem::addCollectiblesValue(const Value& items)
{
    addCollectibles(items.toObjects());
}

void CBBookUserDefinedLookupItem::addCollectibles(const ObjectList& items)
{
    // A member that is no Object becomes null in the cast; linkFor then finds no link, and the
    // member is skipped while the rest are added.
    for (Reflectable* member : items)
        addItemsObject(dynamic_cast<Object*>(member));
}

} // namespace cv::model
