#pragma once

#include "document/DatabaseTotals.h"

#include <vector>

namespace cv::model
{
class CBCollectible;
}

namespace cv::document
{

// What the totals read of each item: quantity, rating, pages and the three prices.
TotalsItem totalsItemOf(const model::CBCollectible& item);

// The totals over `items`, as the Database Totals window shows them.
DatabaseTotals collectionTotals(const std::vector<model::CBCollectible*>& items);

} // namespace cv::document
