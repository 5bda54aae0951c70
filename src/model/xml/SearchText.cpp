/*
 * Forwards building, storing and deferring the quick-search text to the item itself and keeps no
 * state of its own.
 */
#include "model/xml/SearchText.h"

#include "model/entities/CBCollectible.h"

namespace cv::model
{

QString SearchText::build(const CBCollectible& item)
{
    return item.buildSearchText();
}

bool SearchText::update(CBCollectible& item)
{
    return item.updateSearchField();
}

void SearchText::leaveToSave(CBCollectible& item)
{
    item.markSearchTextStale();
}

} // namespace cv::model
