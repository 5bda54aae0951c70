#pragma once

#include <QString>
#include <QVariant>

namespace cv::document
{

class PrefPropertyHost;
class UserDefaults;

// Connects one control of a preferences page to where its value lives: the user defaults for
// keys that begin with "kPref" or "kSearchPref", otherwise a property of the window's host. A
// change is stored at once; nothing is synchronised or announced, since the users of a setting
// read it when they need it. With `negate`, flags are shown and stored inverted.
class PrefBinding
{
public:
    // `host` may be null; properties then read as nothing and writes to them are dropped.
    PrefBinding(QString key, bool negate, UserDefaults& defaults, PrefPropertyHost* host);

    static bool isDefaultsKey(const QString& key);

    const QString& key() const { return m_key; }
    bool negate() const { return m_negate; }

    // The stored value as it is; invalid when there is none.
    QVariant storedValue() const;
    // The value the control shows: negated for a negated binding.
    bool boolValue() const;
    qint64 integerValue() const;
    QString stringValue() const;
    QStringList stringListValue() const;

    // Stores what the control shows, inverting a negated flag first.
    void setBool(bool shown);
    void setInteger(qint64 value);
    void setString(const QString& value);
    void setStringList(const QStringList& value);

private:
    void store(const QVariant& value);

    QString m_key;
    bool m_negate;
    UserDefaults& m_defaults;
    PrefPropertyHost* m_host;
};

} // namespace cv::document
