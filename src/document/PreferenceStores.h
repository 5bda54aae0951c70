#pragma once

#include <QString>
#include <QVariant>

namespace cv::document
{

class DocumentPreferences;
class UserDefaults;

// The one way the rest of the application reads and writes settings that may belong to the open
// database. Two stores answer: the database's preferences and the user defaults; each operation
// orders them as stated below. None of them writes the preferences file (the document does that
// at its save moments); the user defaults persist their own changes. An invalid QVariant is nil.
class PreferenceStores
{
public:
    PreferenceStores(UserDefaults& defaults, DocumentPreferences& document)
        : m_defaults(defaults)
        , m_document(document)
    {
    }

    // The database's value, else the user defaults' (registered ones included), else nil.
    QVariant preferenceForKey(const QString& key) const;
    // The user defaults' value (registered ones included), else the database's, else nil.
    QVariant applicationPreferenceForKey(const QString& key) const;

    // A value goes to the database only; nil removes the key from the user defaults, then from
    // the database.
    void setPreference(const QVariant& value, const QString& key);
    // A value goes to the user defaults only; nil removes the key from the database, then from
    // the user defaults.
    void setApplicationPreference(const QVariant& value, const QString& key);
    // Removes the key from the database only.
    void removePreferenceForKey(const QString& key);

private:
    UserDefaults& m_defaults;
    DocumentPreferences& m_document;
};

} // namespace cv::document
