#include "model/entities/SearchTextReaders.h"

#include "model/core/ClassInfo.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBLink.h"
#include "model/entities/CBStory.h"

#include <QLatin1StringView>

#include <algorithm>

namespace cv::model::SearchTextReaders
{

namespace
{

// A part of one item: everything it holds shows in that item's text.
bool isRecord(const Object& object)
{
    return dynamic_cast<const CBStory*>(&object) || dynamic_cast<const CBCreator*>(&object) ||
           dynamic_cast<const CBCharacter*>(&object) || dynamic_cast<const CBLink*>(&object);
}

void addOnce(std::vector<CBCollectible*>& items, CBCollectible* item)
{
    if (item && !item->isDeleted() && std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

// The item a record belongs to: through its to-one to an item, or to the section that belongs
// to one.
void addOwnersOfRecord(const Object& record, std::vector<CBCollectible*>& items, int depth = 0)
{
    for (const PropertyInfo* property : record.classInfo().properties()) {
        if (property->kind != PropertyKind::ToOne)
            continue;
        Object* target = record.toOne(*property);
        if (auto* item = dynamic_cast<CBCollectible*>(target))
            addOnce(items, item);
        else if (target && depth == 0 && dynamic_cast<const CBStory*>(target))
            addOwnersOfRecord(*target, items, depth + 1);
    }
}

} // namespace

bool affects(const Object& object, const PropertyInfo& property)
{
    if (dynamic_cast<const CBCollectible*>(&object))
        return false;
    if (isRecord(object))
        return true;
    // A pick-list value or person shows by its name alone.
    return property.name == QLatin1StringView("DisplayName");
}

std::vector<CBCollectible*> of(const Object& object)
{
    std::vector<CBCollectible*> items;
    if (dynamic_cast<const CBCollectible*>(&object))
        return items;
    if (isRecord(object)) {
        addOwnersOfRecord(object, items);
        return items;
    }
    for (const PropertyInfo* property : object.classInfo().properties()) {
        if (property->kind != PropertyKind::ToMany)
            continue;
        for (Object* member : object.toMany(*property)) {
            if (auto* item = dynamic_cast<CBCollectible*>(member))
                addOnce(items, item);
            else if (member && isRecord(*member))
                addOwnersOfRecord(*member, items);
        }
    }
    return items;
}

} // namespace cv::model::SearchTextReaders
