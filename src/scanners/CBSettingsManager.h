#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace cv::scanners
{

// The phone link's own small settings file, "settings.plist" in the application-support folder:
// one dictionary whose only key in use is kPreferencesBuddyID, the Skarp ID the user copied from
// the phone app. Every change rewrites the whole file atomically.
class CBSettingsManager
{
public:
    static constexpr char kPreferencesBuddyID[] = "kPreferencesBuddyID";

    // Reads the file at `filePath`; a missing or unreadable file (or an empty path) gives an empty
    // dictionary, and an empty path is never written.
    explicit CBSettingsManager(QString filePath);

    // "settings.plist" in the application-support folder; empty when that folder cannot be made.
    static QString settingsFilePath();

    QVariant getObjectForKey(const QString& key) const { return m_dictionary.value(key); }
    // A null value removes the key; an empty key is ignored. False when the file was not saved
    // (the value stays in memory for the rest of the run).
    bool setObjectForKey(const QVariant& value, const QString& key);

    // The stored Skarp ID, empty when none is stored.
    QString buddyId() const
    {
        return getObjectForKey(QLatin1String(kPreferencesBuddyID)).toString();
    }

private:
    QString m_filePath;
    QVariantMap m_dictionary;
};

} // namespace cv::scanners
