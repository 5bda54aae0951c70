#pragma once

#include <QString>

namespace cv::model
{

class CBCollectible;

// The text the main window's quick search matches an item against (see
// CBCollectible::buildSearchText): the product's searchable texts of the item, then the text of
// each of its user-defined values, each distinct text once, one a line.
class SearchText
{
public:
    static QString build(const CBCollectible& item);
    // Stores the text as the item's search text; true when it changed.
    static bool update(CBCollectible& item);
    // Leaves the text to be built by the item's next save.
    static void leaveToSave(CBCollectible& item);
};

} // namespace cv::model
