#pragma once

// Settings of the document window, kept in the user defaults.
namespace cv::mainwindow::MainWindowKeys
{
// The divider fractions of every layout (see LayoutSizes).
inline constexpr char kLayoutSizes[] = "kPreferencesLayoutSizes";
// The layout the user picked last, 0 to 6.
inline constexpr char kWindowLayout[] = "kPreferencesWindowLayout";
// The folder tree type; selects the key suffix of the folder-set settings.
inline constexpr char kTreeType[] = "kPreferencesTreeType";
// The stored search text, cleared at set-up and shutdown.
inline constexpr char kSearchString[] = "kPreferencesSearchString";
} // namespace cv::mainwindow::MainWindowKeys
