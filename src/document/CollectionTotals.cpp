/*
 * Copies the figures the totals need out of the collectibles into plain rows and lets
 * DatabaseTotals add them up.
 */
#include "document/CollectionTotals.h"

#include "model/entities/CBCollectible.h"

namespace cv::document
{

TotalsItem totalsItemOf(const model::CBCollectible& item)
{
    TotalsItem totals;
    totals.quantity = item.valueForKey(u"Quantity").toInt();
    totals.rating = item.valueForKey(u"MyRating").toDouble();
    totals.pages = item.valueForKey(u"NumberOfPages").toDouble();
    totals.purchasePrice = item.valueForKey(u"PurchasePrice").toDouble();
    totals.currentValue = item.valueForKey(u"CurrentValue").toDouble();
    totals.coverPrice = item.valueForKey(u"CoverPrice").toDouble();
    return totals;
}

DatabaseTotals collectionTotals(const std::vector<model::CBCollectible*>& items)
{
    std::vector<TotalsItem> rows;
    rows.reserve(items.size());
    // Null pointers are skipped, so there may be fewer rows than items.
    for (const model::CBCollectible* item : items)
        if (item)
            rows.push_back(totalsItemOf(*item));
    return DatabaseTotals::of(rows);
}

} // namespace cv::document
