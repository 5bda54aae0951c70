#pragma once

#include "document/CBPrefMetadata.h"

#include <vector>

// The records the preferences pages are generated from: a generic table that every product shares
// and the comic product's own table. Texts with the item noun are formatted when a table is made.
namespace cv::document::PrefRecords
{

// The item noun of this product, as it appears in page titles and labels.
QString comicItemNoun();

// The 30 generic records; `itemNoun` is the singular noun with its capital ("Comic").
std::vector<CBPrefMetadata> baseRecords(const QString& itemNoun);
// The comic product's 20 records.
std::vector<CBPrefMetadata> comicRecords();

// The records of one page: the generic ones first, then the product's, each in table order.
std::vector<CBPrefMetadata> recordsForPage(const QString& pageId, const QString& itemNoun);

} // namespace cv::document::PrefRecords
