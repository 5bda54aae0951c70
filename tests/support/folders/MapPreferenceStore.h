#pragma once

#include "folders/PreferenceStore.h"

#include <QStringList>
#include <QVariantMap>

namespace cv::folders::test
{

// Application preferences held in a map; every write is logged by key so that tests can tell
// which stored values a call touched.
class MapPreferenceStore : public PreferenceStore
{
public:
    QVariant applicationPreferenceForKey(const QString& key) const override
    {
        return values.value(key);
    }
    void setApplicationPreference(const QVariant& value, const QString& key) override
    {
        writes.append(key);
        if (value.isValid())
            values.insert(key, value);
        else
            values.remove(key);
    }

    QVariantMap values;
    QStringList writes;
};

} // namespace cv::folders::test
