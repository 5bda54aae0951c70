/*
 * Settles which of two stores answers for a key and which one takes a change. Reads fall through
 * to the second store only when the first gives an invalid value, so a stored 0 or empty text
 * still counts.
 */
#include "document/PreferenceStores.h"

#include "document/DocumentPreferences.h"
#include "document/UserDefaults.h"

namespace cv::document
{

QVariant PreferenceStores::preferenceForKey(const QString& key) const
{
    const QVariant own = m_document.value(key);
    return own.isValid() ? own : m_defaults.value(key);
}

QVariant PreferenceStores::applicationPreferenceForKey(const QString& key) const
{
    const QVariant application = m_defaults.value(key);
    return application.isValid() ? application : m_document.value(key);
}

void PreferenceStores::setPreference(const QVariant& value, const QString& key)
{
    if (value.isValid()) {
        m_document.setValue(key, value);
        return;
    }
    // Both stores are cleared, or the next read would fall through to the value left in the other
    // one.
    m_defaults.remove(key);
    m_document.remove(key);
}

void PreferenceStores::setApplicationPreference(const QVariant& value, const QString& key)
{
    if (value.isValid()) {
        m_defaults.setValue(key, value);
        return;
    }
    m_document.remove(key);
    m_defaults.remove(key);
}

void PreferenceStores::removePreferenceForKey(const QString& key)
{
    m_document.remove(key);
}

} // namespace cv::document
