/*
 * Maps two property names to stored keys and sends each read or write to the open database's
 * preferences or to the user defaults. The store is chosen anew at every call, so nothing is
 * cached here. Any other name reads as an invalid QVariant and writes nothing.
 */
#include "document/IndexNumberProperties.h"

#include "document/DocumentPreferences.h"
#include "document/PreferenceKeys.h"
#include "document/UserDefaults.h"

namespace cv::document
{

namespace
{

// The stored key of a property; empty for a name that is not one of ours.
QString storedKey(const QString& name)
{
    if (name == QLatin1String(IndexNumberProperties::kAutoIncrement))
        return QString::fromLatin1(DocumentKeys::kAutoIncrementIndexNumber);
    if (name == QLatin1String(IndexNumberProperties::kCurrent))
        return QString::fromLatin1(DocumentKeys::kIndexNumber);
    return {};
}

} // namespace

IndexNumberProperties::IndexNumberProperties(UserDefaults& defaults,
                                             DocumentPreferences* openDatabase)
    : m_defaults(defaults)
    , m_database(openDatabase)
{
}

QVariant IndexNumberProperties::preferenceProperty(const QString& name) const
{
    const QString key = storedKey(name);
    if (key.isEmpty())
        return {};
    if (databaseIsOpen()) {
        // A database without the key falls through to the user defaults, so a number shown may not
        // be the database's own.
        const QVariant value = m_database->value(key);
        if (value.isValid())
            return value;
    }
    return m_defaults.value(key);
}

void IndexNumberProperties::setPreferenceProperty(const QString& name, const QVariant& value)
{
    const QString key = storedKey(name);
    if (key.isEmpty())
        return;
    // Only one store is written: with a database open, the user defaults keep their old value.
    if (databaseIsOpen())
        m_database->setValue(key, value);
    else
        m_defaults.setValue(key, value);
}

bool IndexNumberProperties::databaseIsOpen() const
{
    return m_database && m_database->hasDictionary();
}

} // namespace cv::document
