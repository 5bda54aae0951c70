#pragma once

namespace cv::app::CloudSettingsKeys
{

// The cloud sync service's endpoint ("http://host[:port]/sync/comics"), set in the preferences'
// online page; empty until the user sets it, and the sync window then says it cannot connect.
inline constexpr char kCloudSyncURL[] = "kPreferencesCloudSyncURL";

} // namespace cv::app::CloudSettingsKeys
