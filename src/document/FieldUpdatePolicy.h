#pragma once

#include <QString>

// Whether the details of an online record may replace a field of an item, by the user's download
// and update choices for that field. The choices are settings, one pair per field.
namespace cv::document
{
class UserDefaults;
}

namespace cv::document::FieldUpdatePolicy
{

// The query types whose policy differs: details fetched to add an item and to update one.
inline constexpr int kDetailsForAdding = 5;
inline constexpr int kDetailsForUpdating = 6;

// The user's choices for a field.
enum Choice : int {
    kNever = 0,     // update: keep the item's value
    kWhenEmpty = 1, // update: fill an empty value only; download: take it
    kAlways = 2,    // update: replace; download: take it; related objects: replace, not add
};

// Updating: choice 0 keeps the value, 1 takes the online value only for an empty field, anything
// else takes it. Adding: download choices 1 and 2 take it. Any other query type takes it.
bool shouldDownload(int queryType, int downloadChoice, int updateChoice,
                    const QString& currentValue);

// The same with the choices read from the settings under `downloadKey` and `updateKey`.
bool shouldDownload(const UserDefaults& defaults, const QString& downloadKey,
                    const QString& updateKey, const QString& currentValue, int queryType);

// Whether related objects (credits, characters...) are replaced rather than added to: only while
// updating, with the choice 2.
bool shouldModifyExistingObjects(int queryType, int choice);
bool shouldModifyExistingObjects(const UserDefaults& defaults, const QString& key, int queryType);

} // namespace cv::document::FieldUpdatePolicy
