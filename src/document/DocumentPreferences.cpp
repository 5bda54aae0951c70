/*
 * Keeps one dictionary of settings in memory and writes it to the package's file when the two
 * differ. readOrCreate() fills the dictionary and decides whether its file may be written;
 * setValue() and addMissing() change memory alone, so their changes reach the disk with the next
 * save, drop() or readOrCreate(). The public methods share one non-recursive mutex, and
 * saveLocked() expects its caller to hold it already.
 */
#include "document/DocumentPreferences.h"

#include "document/DictionaryFile.h"
#include "document/PreferenceKeys.h"
#include "foundation/CBDebugger.h"

#include <QFileInfo>

namespace cv::document
{

DocumentPreferences::Origin DocumentPreferences::readOrCreate(const QString& packagePath,
                                                              const QVariantMap& seed,
                                                              const QString& applicationVersion,
                                                              const QDateTime& now)
{
    std::lock_guard lock(m_mutex);
    // Without a path no file is read and the origin stays as it was. Keys added here are not
    // written by this call, since the save comes before them.
    if (packagePath.isEmpty()) {
        if (m_values)
            saveLocked();
        if (!m_values) {
            m_values = seed;
            m_values->insert(QString::fromLatin1(DocumentKeys::kApplicationVersion),
                             applicationVersion);
        } else {
            for (auto it = seed.cbegin(); it != seed.cend(); ++it) {
                if (!m_values->contains(it.key()))
                    m_values->insert(it.key(), it.value());
            }
        }
        return m_origin;
    }

    const QString path = QStringLiteral("%1/%2").arg(packagePath, QLatin1String(kFileName));
    CV_DEBUG(QStringLiteral("Trying to open preferences file: %1").arg(path));
    // Must run before m_filePath changes: saveLocked() writes to the current path, so a later call
    // would put the old package's settings into the new one.
    if (m_values)
        saveLocked();
    m_values.reset();
    m_onFile.reset();
    m_filePath = path;
    m_keptAsidePath.clear();
    m_problem.clear();
    m_writable = true;

    DictionaryFile::Load load = DictionaryFile::load(path, now);
    if (load.status == DictionaryFile::Load::Status::Read) {
        m_values = std::move(load.dictionary);
        // Remembering what was read lets the next save skip the write while nothing has changed.
        m_onFile = m_values;
        m_origin = Origin::Read;
        return m_origin;
    }

    m_values = seed;
    m_values->insert(QString::fromLatin1(DocumentKeys::kApplicationVersion), applicationVersion);
    switch (load.status) {
    case DictionaryFile::Load::Status::Missing:
        CV_DEBUG(QStringLiteral("Preference file not found! Create one!"));
        m_origin = Origin::Seeded;
        break;
    case DictionaryFile::Load::Status::KeptAside:
        m_origin = Origin::Recovered;
        break;
    // Read has already returned above and is listed to complete the switch. Clearing m_writable
    // makes the saveLocked() below, and later ones, leave the unreadable file untouched until
    // another readOrCreate() with a path.
    case DictionaryFile::Load::Status::Stuck:
    case DictionaryFile::Load::Status::Read:
        m_origin = Origin::Stuck;
        m_writable = false;
        break;
    }
    m_keptAsidePath = load.asidePath;
    m_problem = load.problem;
    // A failed write does not change the returned origin; m_onFile then stays empty, so the next
    // save tries again.
    saveLocked();
    return m_origin;
}

void DocumentPreferences::addMissing(const QVariantMap& seed)
{
    std::lock_guard lock(m_mutex);
    if (!m_values)
        m_values.emplace();
    // A key that is present with an empty value counts as present and keeps it.
    for (auto it = seed.cbegin(); it != seed.cend(); ++it) {
        if (!m_values->contains(it.key()))
            m_values->insert(it.key(), it.value());
    }
}

bool DocumentPreferences::savePreferencesToFile() const
{
    std::lock_guard lock(m_mutex);
    return saveLocked();
}

bool DocumentPreferences::saveLocked() const
{
    if (!m_values || m_filePath.isEmpty() || !m_writable)
        return false;
    // Every save of the database asks for the file: written (and synced to disk, while the user
    // waits for the window) only when it would say something else than it does.
    if (m_onFile == m_values && QFileInfo::exists(m_filePath))
        return true;
    CV_DEBUG(QStringLiteral("Writing preference file"));
    const bool ok = DictionaryFile::save(m_filePath, *m_values);
    // Updated after a successful write alone, so that after a failure the difference remains for
    // the next save to see.
    if (ok)
        m_onFile = m_values;
    else
        qWarning("%s [%i]: %s", "DocumentPreferences.cpp", __LINE__,
                 "Writing preference file failed!");
    CV_DEBUG(QStringLiteral("Writing preference file %1").arg(ok ? "OK" : "NOT OK"));
    return ok;
}

void DocumentPreferences::drop()
{
    std::lock_guard lock(m_mutex);
    // Has to come before the reset, because saveLocked() writes nothing without a dictionary.
    saveLocked();
    m_values.reset();
    m_onFile.reset();
    m_origin = Origin::None;
}

bool DocumentPreferences::hasDictionary() const
{
    std::lock_guard lock(m_mutex);
    return m_values.has_value();
}

QVariantMap DocumentPreferences::dictionary() const
{
    std::lock_guard lock(m_mutex);
    // Hands out a copy, so the caller can walk it after the lock is released.
    return m_values.value_or(QVariantMap());
}

QString DocumentPreferences::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_filePath;
}

DocumentPreferences::Origin DocumentPreferences::origin() const
{
    std::lock_guard lock(m_mutex);
    return m_origin;
}

QString DocumentPreferences::keptAsidePath() const
{
    std::lock_guard lock(m_mutex);
    return m_keptAsidePath;
}

QString DocumentPreferences::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

QVariant DocumentPreferences::value(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_values ? m_values->value(key) : QVariant();
}

void DocumentPreferences::setValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    if (!m_values)
        return;
    if (value.isValid())
        m_values->insert(key, value);
    else
        m_values->remove(key);
}

void DocumentPreferences::remove(const QString& key)
{
    // Takes no lock here: setValue() locks the same mutex, and locking it twice on one thread
    // would deadlock.
    setValue(key, QVariant());
}

} // namespace cv::document
