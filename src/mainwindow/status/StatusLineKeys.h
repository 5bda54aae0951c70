#pragma once

#include "mainwindow/frame/MainWindowKeys.h"

// Settings and notifications the status line reads and writes.
namespace cv::mainwindow::StatusLineKeys
{
// The quick-search text the folder tree filters by; absent while the field is empty.
inline constexpr const char* kSearchString = MainWindowKeys::kSearchString;
// The collection-status filter, a number (see CollectionStatusGroup).
inline constexpr char kCollectionStatusGroup[] = "kPreferencesCollectionStatusGroup";
// Posted with userInfo "object": 0 for one more local change, a positive number to recount.
inline constexpr char kDetermineSyncStatus[] = "CBDetermingSyncStatus";
} // namespace cv::mainwindow::StatusLineKeys
