#pragma once

#include <QString>

namespace cv::document
{

class UserDefaults;

// Keys of the per-database settings that the document itself reads and writes.
namespace DocumentKeys
{
inline constexpr char kDatabaseVersion[] = "kPreferencesDatabaseVersion";
inline constexpr char kApplicationVersion[] = "kPreferencesApplicationVersion";
inline constexpr char kLastUpdateCount[] = "kSyncPersistLastUpdateCount";
inline constexpr char kDatabaseGUID[] = "kSyncPersistDBGUID";
inline constexpr char kDeletedGUIDs[] = "kPreferencesDeletedGUIDs";
inline constexpr char kOldBackupsMoved[] = "kPreferenceOldBackupsMoved";
inline constexpr char kJustRestored[] = "kPreferenceJustRestored";
inline constexpr char kAutoIncrementIndexNumber[] = "kPreferencesAutoIncrementIndexNumber";
inline constexpr char kIndexNumber[] = "kPreferencesIndexNumber";
inline constexpr char kCheckForOldSearchStrings[] = "kCheckForOldSearchStrings";
} // namespace DocumentKeys

// Keys of the application settings whose values are registered in the bundle's "Defaults".
namespace DefaultsKeys
{
inline constexpr char kAutomaticallyBackup[] = "kPreferencesAutomaticallyBackup";
inline constexpr char kBackupDays[] = "kPreferencesBackupDays";
inline constexpr char kBackupFolder[] = "kPreferencesBackupFolder";
inline constexpr char kHideAlphabetBar[] = "kPreferencesHideAlphabetBar";
inline constexpr char kIssueNumberFormat[] = "kPreferencesIssueNumberFormat";
inline constexpr char kSaveImageIn[] = "kPreferencesSaveImageIn";
inline constexpr char kSaveImageFolder[] = "kPreferencesSaveImageFolder";
inline constexpr char kTitleSort[] = "kPreferencesTitleSort";
inline constexpr char kLastOpenFileURL[] = "kPreferencesLastOpenFileURL";
inline constexpr char kRunCount[] = "kRunCount";
inline constexpr char kSkarpScannerOnStart[] = "kSkarpScannerOnStart";
} // namespace DefaultsKeys

// Typed reads of the registered settings; the values before the user changes them come from
// the bundle's "Defaults".
bool automaticallyBackup(const UserDefaults& defaults);
// Age in days at which a backup is pruned; 0 or less keeps every backup. A value the user never
// set, or one that is not a number, reads as the registered default.
int backupDays(const UserDefaults& defaults);
bool hideAlphabetBar(const UserDefaults& defaults);
int issueNumberFormat(const UserDefaults& defaults);
// The leading articles that title sorting strips, lower-cased.
QStringList titleSortArticles(const UserDefaults& defaults);

} // namespace cv::document
