#pragma once

#include <vector>

namespace cv::model
{

class CBCollectible;
class Object;
struct PropertyInfo;

// Which items' search texts show another object's values, so that saving a change of that
// object rebuilds them. A section, credit, character appearance or link shows in the item it
// belongs to (a section's records through the section); a pick-list value or person shows by its
// name in every item that uses it, directly or through such a record. An item is not its own
// reader: it keeps its own text up to date.
namespace SearchTextReaders
{

// Whether a change of `property` of `object` can alter what its readers' search texts hold.
bool affects(const Object& object, const PropertyInfo& property);
// The items whose search texts show `object`, each once.
std::vector<CBCollectible*> of(const Object& object);

} // namespace SearchTextReaders

} // namespace cv::model
