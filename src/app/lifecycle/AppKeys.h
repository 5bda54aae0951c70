#pragma once

// Settings the application's start-up and shutdown read and write (user defaults unless noted).
namespace cv::app::AppKeys
{
inline constexpr char kDefaultPreviewTemplateUpgraded[] =
    "kPreferencesDefaultTarnelPreviewAlreadyUpgraded";
inline constexpr char kDefaultPreviewTemplate[] = "kPreferencesDefaultPreviewTemplate";
inline constexpr char kDefaultPreviewTemplateVariant[] =
    "kPreferencesDefaultPreviewTemplateVariant";
inline constexpr char kDefaultDetailTemplate[] = "kPreferencesDefaultDetailTemplate";
inline constexpr char kDefaultDetailTemplateVariant[] = "kPreferencesDefaultDetailTemplateVariant";
inline constexpr char kAddFilesScreenIsOpen[] = "kAddFilesScreenIsOpen";
inline constexpr char kLayoutSizesDeleted[] = "kPreferencesLayoutSizesDeleted";
inline constexpr char kLayoutSizes[] = "kPreferencesLayoutSizes";
inline constexpr char kRunCount[] = "kRunCount";
inline constexpr char kLastOpenFileURL[] = "kPreferencesLastOpenFileURL";
inline constexpr char kCheckForOldAddUpdateSettingsDone[] = "kCheckForOldAddUpdateSettingsDone";
inline constexpr char kCheckForOldBackCoverSettingsDone[] = "kCheckForOldBackCoverSettingsDone";
inline constexpr char kDownloadBackCover[] = "kSearchPreferencesDownloadBackCover";
inline constexpr char kCollectionStatusGroup[] = "kPreferencesCollectionStatusGroup";
// What the selection does after an edit or a drop: follow the changed items, or keep the folder.
inline constexpr char kAfterEditing[] = "kPreferencesAfterEditing";
inline constexpr int kSelectionFollows = 1;
inline constexpr int kKeepFolder = 2;
// The databases opened lately, newest first, for File > Open Recent.
inline constexpr char kRecentDocuments[] = "kPreferencesRecentDocuments";
// The list font, stored while a database is open.
inline constexpr char kFontName[] = "kCBPreferencesFontName";
inline constexpr char kFontPointSize[] = "kCBPreferencesFontPointSize";
} // namespace cv::app::AppKeys
