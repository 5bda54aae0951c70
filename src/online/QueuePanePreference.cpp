/*
 * Stores the pane's state as a number and hands it out once: after a stored 0 the first
 * takeCollapseRequest() answers true and the next one false.
 */
#include "online/QueuePanePreference.h"

#include "document/UserDefaults.h"

namespace cv::QueuePanePreference
{

void storeQueueVisible(document::UserDefaults& defaults, bool visible)
{
    defaults.setValue(QLatin1String(kShowQueueKey), visible ? 1 : 0);
}

bool takeCollapseRequest(document::UserDefaults& defaults)
{
    const QString key = QLatin1String(kShowQueueKey);
    if (!defaults.userValue(key).isValid())
        return false;
    const bool collapse = defaults.integerValue(key) != 1;
    defaults.remove(key);
    return collapse;
}

} // namespace cv::QueuePanePreference
