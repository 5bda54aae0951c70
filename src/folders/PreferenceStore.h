#pragma once

#include <QString>
#include <QVariant>

namespace cv
{

// The application preferences as the saved sets see them: the open document's view of the user
// defaults (read first) over its own preferences file. The document implements it; tests use a
// map.
class PreferenceStore
{
public:
    virtual ~PreferenceStore() = default;

    // The value under `key`, user defaults first; an invalid QVariant when neither holds one.
    virtual QVariant applicationPreferenceForKey(const QString& key) const = 0;
    // Writes `value` to the user defaults; an invalid QVariant removes the key from both stores.
    virtual void setApplicationPreference(const QVariant& value, const QString& key) = 0;
};

} // namespace cv
