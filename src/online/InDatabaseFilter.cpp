#include "online/InDatabaseFilter.h"

#include "document/UserDefaults.h"
#include "online/CBSearchResult.h"

namespace cv::InDatabaseFilter
{

Mode mode(const document::UserDefaults& defaults)
{
    const int stored = defaults.integerValue(QLatin1String(kSettingKey));
    return stored == InDatabase || stored == NotInDatabase ? static_cast<Mode>(stored) : All;
}

bool keeps(const CBSearchResult& child, Mode mode)
{
    if (mode == All || child.detail(QStringLiteral("clickRow")) == QLatin1String("clickRow"))
        return true;
    return child.existsInDatabase() == (mode == InDatabase);
}

} // namespace cv::InDatabaseFilter
