/*
 * Moves one preference value between a control and its store, picking the defaults or the host by
 * the key's prefix on each call. The defaults convert through their own typed getters, host
 * properties through QVariant, and the setters all end in store().
 */
#include "document/PrefBinding.h"

#include "document/PrefPropertyHost.h"
#include "document/UserDefaults.h"

#include <QStringList>

namespace cv::document
{

PrefBinding::PrefBinding(QString key, bool negate, UserDefaults& defaults, PrefPropertyHost* host)
    : m_key(std::move(key))
    , m_negate(negate)
    , m_defaults(defaults)
    , m_host(host)
{
}

bool PrefBinding::isDefaultsKey(const QString& key)
{
    return key.startsWith(QLatin1String("kPref")) || key.startsWith(QLatin1String("kSearchPref"));
}

QVariant PrefBinding::storedValue() const
{
    if (isDefaultsKey(m_key))
        return m_defaults.value(m_key);
    return m_host ? m_host->preferenceProperty(m_key) : QVariant();
}

bool PrefBinding::boolValue() const
{
    // The defaults read flags in the platform's manner ("YES", 1); properties hold real values.
    const bool stored = isDefaultsKey(m_key) ? m_defaults.boolValue(m_key) : storedValue().toBool();
    // The comparison acts as an exclusive or: stored true with `negate` shows false. setBool
    // applies the same step, so a value survives the round trip.
    return stored != m_negate;
}

qint64 PrefBinding::integerValue() const
{
    if (isDefaultsKey(m_key))
        return m_defaults.integerValue(m_key);
    return storedValue().toLongLong();
}

QString PrefBinding::stringValue() const
{
    if (isDefaultsKey(m_key))
        return m_defaults.stringValue(m_key);
    return storedValue().toString();
}

QStringList PrefBinding::stringListValue() const
{
    QStringList list;
    for (const QVariant& item : storedValue().toList()) {
        // Entries that are not strings are dropped rather than converted; a value that is no list
        // gives an empty result.
        if (item.typeId() == QMetaType::QString)
            list.append(item.toString());
    }
    return list;
}

void PrefBinding::setBool(bool shown)
{
    store(shown != m_negate);
}

void PrefBinding::setInteger(qint64 value)
{
    store(value);
}

void PrefBinding::setString(const QString& value)
{
    store(value);
}

void PrefBinding::setStringList(const QStringList& value)
{
    // Written as a list of variants, the form stringListValue() takes apart.
    store(QVariant(QVariantList(value.cbegin(), value.cend())));
}

void PrefBinding::store(const QVariant& value)
{
    if (isDefaultsKey(m_key))
        m_defaults.setValue(m_key, value);
    else if (m_host)
        m_host->setPreferenceProperty(m_key, value);
}

} // namespace cv::document
