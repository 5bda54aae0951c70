#pragma once

namespace cv::app::CloudSettingsKeys
{

// The cloud sync service's address ("http://host[:port]", with or without "/sync/comics"), set in
// the preferences' online page; empty until the user sets it, and the sync window then says it
// cannot connect.
inline constexpr char kCloudSyncURL[] = "kPreferencesCloudSyncURL";
// The older sync service's address, taken the same two ways; set on the same page.
inline constexpr char kOlderSyncHost[] = "kPreferencesNimboraSyncHost";

} // namespace cv::app::CloudSettingsKeys
