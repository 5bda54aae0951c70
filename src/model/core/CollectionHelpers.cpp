/*
 * Finds, ranks and sorts objects in a list by the values they hold under a key. The queries share
 * one matching rule and give their empty answer at once for a nil object or an empty key. Null
 * elements are tolerated throughout, but each function treats them in its own way.
 */
#include "model/core/CollectionHelpers.h"

#include "model/core/Reflectable.h"
#include "model/core/Value.h"

#include <algorithm>

namespace cv::model
{
namespace
{

bool matches(const Reflectable& element, const Value& object, QStringView key)
{
    const Value v = element.valueForKey(key);
    if (v.isCollection()) {
        // Held in a variable so that begin and end belong to the same list.
        const ValueList members = v.toValueList();
        return std::find(members.begin(), members.end(), object) != members.end();
    }
    return !v.isNil() && v == object;
}

} // namespace

ObjectList arrayOfObjectsContainingObject(const ObjectList& objects, const Value& object,
                                          QStringView key)
{
    ObjectList result;
    if (object.isNil() || key.isEmpty())
        return result;
    for (Reflectable* element : objects)
        if (element && matches(*element, object, key))
            result.append(element);
    return result;
}

Reflectable* objectContainingObject(const ObjectList& objects, const Value& object, QStringView key)
{
    if (object.isNil() || key.isEmpty())
        return nullptr;
    for (Reflectable* element : objects)
        if (element && matches(*element, object, key))
            return element;
    return nullptr;
}

Containment containsObject(const ObjectList& objects, const Value& object, QStringView key)
{
    if (objects.isEmpty() || object.isNil() || key.isEmpty())
        return Containment::None;
    bool seenMatch = false;
    bool seenOther = false;
    for (Reflectable* element : objects) {
        // A null element counts as a non-match, so a match followed by a null gives Mixed.
        if (element && matches(*element, object, key))
            seenMatch = true;
        else
            seenOther = true;
        if (seenMatch && seenOther)
            return Containment::Mixed;
    }
    return seenMatch ? Containment::All : Containment::None;
}

void reassignRankToObjectsAtKeyPath(const ObjectList& objects, QStringView key, qint64 start)
{
    qint64 rank = start;
    for (Reflectable* element : objects) {
        if (element)
            element->setValueForKey(key, Value(rank));
        // Nulls use up a rank too: a, null, b from 0 gives a rank 0 and b rank 2.
        ++rank;
    }
}

ObjectList arraySortedByDescriptors(const ObjectList& objects, const SortDescriptors& descriptors)
{
    ObjectList sorted = objects;
    // The comparison dereferences both elements, so nulls go first; the result can be shorter than
    // the input.
    sorted.removeAll(nullptr);
    std::stable_sort(sorted.begin(), sorted.end(), [&](Reflectable* a, Reflectable* b) {
        return compareBy(descriptors, *a, *b) < 0;
    });
    return sorted;
}

} // namespace cv::model
