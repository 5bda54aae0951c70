#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <mutex>
#include <optional>

namespace cv::document
{

// The per-database settings: one dictionary, kept in the package's "preferences.plist". Until it
// is read (or seeded) there is no dictionary: reads find nothing and writes are dropped, so that
// callers fall through to the user defaults.
class DocumentPreferences
{
public:
    static constexpr char kFileName[] = "preferences.plist";

    // How the last readOrCreate() went.
    enum class Origin {
        None,      // nothing read yet, or dropped
        Read,      // the package's file
        Seeded,    // there was no file: a fresh seed, written to the package
        Recovered, // the file was unreadable: kept aside, a fresh seed written in its place
        Stuck,     // the file was unreadable and could not be moved aside; it is never written
    };

    DocumentPreferences() = default;
    DocumentPreferences(const DocumentPreferences&) = delete;
    DocumentPreferences& operator=(const DocumentPreferences&) = delete;

    // Reads "preferences.plist" of the package at `packagePath`, or seeds the dictionary from
    // `seed` with "kPreferencesApplicationVersion" set to `applicationVersion` when there is no
    // file, or when the file is unreadable (which is first kept aside as
    // "preferences.plist.corrupt-<time>"). A seed is written to the file at once. Preferences
    // held before the call are written to their own file first. An empty `packagePath` keeps
    // the current file location and only adds the seed's missing keys (see addMissing()).
    Origin readOrCreate(const QString& packagePath, const QVariantMap& seed,
                        const QString& applicationVersion,
                        const QDateTime& now = QDateTime::currentDateTimeUtc());

    // Adds the seed's keys that the dictionary lacks; existing values are never replaced, so
    // the sync identity, deleted ids and counters of an existing database survive. Starts a
    // dictionary when there is none.
    void addMissing(const QVariantMap& seed);

    // Writes the dictionary atomically to the file; false (and the dictionary kept in memory)
    // when there is no dictionary, no file location, or the file cannot be written.
    bool savePreferencesToFile() const;

    // Writes the dictionary out and forgets it.
    void drop();

    bool hasDictionary() const;
    QVariantMap dictionary() const;
    QString filePath() const;
    Origin origin() const;
    // Where an unreadable file was kept, and why it was not read; empty when it was not.
    QString keptAsidePath() const;
    QString problem() const;

    // An invalid QVariant when there is no dictionary or no such key.
    QVariant value(const QString& key) const;
    // Ignored while there is no dictionary; an invalid QVariant removes the key.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);

private:
    bool saveLocked() const;

    mutable std::mutex m_mutex;
    std::optional<QVariantMap> m_values;
    // What the file holds, as last read or written here; none when not known.
    mutable std::optional<QVariantMap> m_onFile;
    QString m_filePath;
    Origin m_origin = Origin::None;
    QString m_keptAsidePath;
    QString m_problem;
    bool m_writable = true;
};

} // namespace cv::document
