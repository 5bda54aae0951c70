#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <mutex>

namespace cv::document
{

// The application's settings: a registered layer (the bundle's "Defaults", never written) under
// the user's own values, which persist in one property list. A value the user stored hides the
// registered one; removing it lets the registered value answer again. Every change is written
// through to the file at once, atomically, so a crash loses nothing that was set.
//
// Safe to use from any thread; the backup pass reads settings off the main thread.
class UserDefaults
{
public:
    // "$XDG_CONFIG_HOME/Comic Vardex/UserDefaults.plist"; empty when there is no config folder.
    static QString standardFilePath();

    // The product's settings: the bundle's registered defaults and the standard file.
    static std::unique_ptr<UserDefaults> openStandard();

    // Reads the user's values from `filePath`. A file that holds no dictionary is kept aside as
    // "<file>.corrupt-<time>" and the values start empty; when it cannot be moved, the values are
    // kept in memory only and the file is never written (see persistenceProblem()). An empty
    // path keeps everything in memory.
    explicit UserDefaults(QString filePath, QVariantMap registered = {});
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString filePath() const { return m_filePath; }
    // Why the user's file was not read or cannot be written; empty when all is well.
    QString persistenceProblem() const;
    // Where an unreadable file was kept; empty when none was.
    QString keptAsidePath() const { return m_keptAsidePath; }

    // Adds to the registered layer; an existing registered key takes the new value.
    void registerDefaults(const QVariantMap& defaults);

    // The user's value, else the registered one; an invalid QVariant when neither exists.
    QVariant value(const QString& key) const;
    // The user's own value only, and the registered value only.
    QVariant userValue(const QString& key) const;
    QVariant registeredValue(const QString& key) const;
    bool contains(const QString& key) const { return value(key).isValid(); }

    // Stores a value for the user; an invalid QVariant removes the key. False when the value
    // could not be made persistent (it is still in effect for this run).
    bool setValue(const QString& key, const QVariant& value);
    // Removes the user's value; the registered value, if any, answers afterwards.
    bool remove(const QString& key);

    // Typed reads in the platform's manner. Numbers and texts convert as the platform's integer
    // and boolean readings do ("12abc" reads 12, "YES" reads true); anything else reads 0, false.
    qint64 integerValue(const QString& key) const;
    int intValue(const QString& key) const;
    bool boolValue(const QString& key) const;
    // A text, or a number's description; a null text for anything else.
    QString stringValue(const QString& key) const;
    // An array, else an empty list; a dictionary, else an empty map.
    QVariantList arrayValue(const QString& key) const;
    QVariantMap dictionaryValue(const QString& key) const;

    // Writes the user's values again; false when they cannot be written.
    bool synchronize();

private:
    bool writeLocked();

    const QString m_filePath;
    mutable std::mutex m_mutex;
    QVariantMap m_registered;
    QVariantMap m_values;
    QString m_keptAsidePath;
    QString m_problem;
    bool m_writable = true;
    // Whether the file holds m_values as they are (the last write, if any, succeeded).
    bool m_written = true;
};

} // namespace cv::document
