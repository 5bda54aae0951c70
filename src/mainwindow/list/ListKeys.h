#pragma once

// Preference keys of the item list and the folder panel. Stored settings of earlier versions use
// the same texts, so they must not change.
namespace cv::mainwindow::ListKeys
{

inline constexpr char kListTableSort[] = "kPreferencesListTableSort";
inline constexpr char kListTableSortAsc[] = "kPreferencesListTableSortAsc";
inline constexpr char kListTableSortHeader[] = "kPreferencesListTableSortHeader";
inline constexpr char kListTableSortSel[] = "kPreferencesListTableSortSel";
inline constexpr char kOutlineViewVisibleRect[] = "kPreferencesOutlineViewVisibleRect";
// Followed by the tree type, "_0" for the folder panel.
inline constexpr char kOutlineSelectedFolder[] = "kPreferencesOutlineSelectedFolder_%1";
inline constexpr char kOutlineExpandedFolders[] = "kPreferencesOutlineExpandedFolders_%1";
inline constexpr char kWhenDoubleClickOnComic[] = "kPreferencesWhenDoubleClickOnComic";

} // namespace cv::mainwindow::ListKeys
