#pragma once

namespace cv::mainwindow
{

// The collection-status filter of the document window: the Collection Status menu's tags.
namespace CollectionStatusGroup
{
inline constexpr int kAll = 0;
inline constexpr int kInCollectionOrForSale = 1;
inline constexpr int kWantedOrOnOrder = 2;
// 10 + s shows only the items of status s (0 to 4).
inline constexpr int kExactlyFirst = 10;
inline constexpr int kExactlyLast = 14;
} // namespace CollectionStatusGroup

} // namespace cv::mainwindow
