#pragma once

#include "model/core/SortDescriptor.h"
#include "model/core/ValueFwd.h"

#include <QStringView>

namespace cv::model
{

// Queries over lists of objects by one key (not a dotted path). An element matches when its
// value for the key is the object, or is a collection holding it. Values compare by value
// (objects by identity, texts by their characters).
ObjectList arrayOfObjectsContainingObject(const ObjectList& objects, const Value& object,
                                          QStringView key);
// The first matching element; nullptr when the object is nil, the key empty or none matches.
Reflectable* objectContainingObject(const ObjectList& objects, const Value& object,
                                    QStringView key);

enum class Containment : int { Mixed = -1, None = 0, All = 1 };
// All when every element matches, None when none does (or the list is empty, the object nil or
// the key empty), Mixed as soon as both a match and a non-match were seen.
Containment containsObject(const ObjectList& objects, const Value& object, QStringView key);

// Sets start, start + 1, ... under the key, in list order.
void reassignRankToObjectsAtKeyPath(const ObjectList& objects, QStringView key, qint64 start = 0);

// The objects ordered by the descriptors (stable: equal elements keep their order).
ObjectList arraySortedByDescriptors(const ObjectList& objects, const SortDescriptors& descriptors);

} // namespace cv::model
