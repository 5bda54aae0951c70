/*
 * Routes each read and write through PreferenceStores while a database is open, and straight to
 * the user defaults otherwise. The session is asked on every call, so opening or closing a
 * database takes effect at once and no pointer to its preferences is kept.
 */
#include "app/session/SessionPreferenceStore.h"

#include "app/session/DocumentSession.h"
#include "document/DocumentPreferences.h"
#include "document/PreferenceStores.h"
#include "document/UserDefaults.h"

namespace cv::app
{

QVariant SessionPreferenceStore::applicationPreferenceForKey(const QString& key) const
{
    if (document::DocumentPreferences* preferences = m_session.preferences())
        return document::PreferenceStores(m_defaults, *preferences)
            .applicationPreferenceForKey(key);
    return m_defaults.value(key);
}

void SessionPreferenceStore::setApplicationPreference(const QVariant& value, const QString& key)
{
    if (document::DocumentPreferences* preferences = m_session.preferences()) {
        document::PreferenceStores(m_defaults, *preferences).setApplicationPreference(value, key);
        return;
    }
    m_defaults.setValue(key, value);
}

} // namespace cv::app
