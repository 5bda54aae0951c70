/*
 * Decides from the query type and the user's choices whether online data may replace what an item
 * holds. The overloads taking UserDefaults read the choices and pass them to the integer versions,
 * which hold the rules.
 */
#include "document/FieldUpdatePolicy.h"

#include "document/UserDefaults.h"
#include "foundation/CBDebugger.h"

namespace cv::document::FieldUpdatePolicy
{

bool shouldDownload(int queryType, int downloadChoice, int updateChoice,
                    const QString& currentValue)
{
    CV_DEBUG(
        QStringLiteral("Query type %1, download choice %2").arg(queryType).arg(downloadChoice));
    switch (queryType) {
    case kDetailsForUpdating:
        if (updateChoice == kNever)
            return false;
        if (updateChoice == kWhenEmpty)
            return currentValue.isEmpty();
        return true;
    case kDetailsForAdding:
        // The current value plays no part when adding: choice 0 refuses the field even if it is
        // empty.
        return downloadChoice == kWhenEmpty || downloadChoice == kAlways;
    default:
        return true;
    }
}

bool shouldModifyExistingObjects(int queryType, int choice)
{
    // Choice 2 while adding (query type 5) still gives false, so related objects are added to.
    return queryType == kDetailsForUpdating && choice == kAlways;
}

bool shouldDownload(const UserDefaults& defaults, const QString& downloadKey,
                    const QString& updateKey, const QString& currentValue, int queryType)
{
    return shouldDownload(queryType, defaults.intValue(downloadKey), defaults.intValue(updateKey),
                          currentValue);
}

bool shouldModifyExistingObjects(const UserDefaults& defaults, const QString& key, int queryType)
{
    return shouldModifyExistingObjects(queryType, defaults.intValue(key));
}

} // namespace cv::document::FieldUpdatePolicy
