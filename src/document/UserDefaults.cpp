/*
 * Keeps two maps behind one mutex and looks a key up in the user's values before the registered
 * ones. A change goes into the user's map and then, still under the lock, to the file as a whole.
 * The typed readers take no lock themselves: they work on the copy that value() returns and filter
 * it by type. Whether the file may be written is settled once, in the constructor.
 */
#include "document/UserDefaults.h"

#include "document/BundleInfo.h"
#include "document/DictionaryFile.h"
#include "foundation/CBDebugger.h"
#include "foundation/ProductNames.h"
#include "model/core/Value.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <limits>

namespace cv::document
{

namespace
{

// Numbers and texts convert in the platform's manner; every other kind of value reads as nil.
model::Value scalar(const QVariant& value)
{
    // Lists, maps, dates and byte arrays fall to the default, so the integer and boolean readers
    // answer 0 and false for them.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return model::Value::fromVariant(value);
    default:
        return {};
    }
}

} // namespace

QString UserDefaults::standardFilePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without this check the path would start at the file system's root. The empty path instead
    // tells the constructor to stay in memory.
    if (config.isEmpty())
        return {};
    return QStringLiteral("%1/%2/UserDefaults.plist")
        .arg(config, ProductNames::applicationLongName());
}

std::unique_ptr<UserDefaults> UserDefaults::openStandard()
{
    return std::make_unique<UserDefaults>(standardFilePath(), BundleInfo::registeredDefaults());
}

UserDefaults::UserDefaults(QString filePath, QVariantMap registered)
    : m_filePath(std::move(filePath))
    , m_registered(std::move(registered))
{
    if (m_filePath.isEmpty()) {
        m_writable = false;
        return;
    }
    DictionaryFile::Load load = DictionaryFile::load(m_filePath);
    m_values = std::move(load.dictionary);
    m_keptAsidePath = load.asidePath;
    m_problem = load.problem;
    // The file could not be moved aside, so the next write would replace its contents. Blocking
    // writes keeps it as it is.
    if (load.status == DictionaryFile::Load::Status::Stuck)
        m_writable = false;
}

QString UserDefaults::persistenceProblem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    std::lock_guard lock(m_mutex);
    m_registered.insert(defaults);
}

QVariant UserDefaults::value(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto own = m_values.constFind(key);
    // The result is copied out before the lock is released, so another thread's change to the map
    // cannot disturb it.
    if (own != m_values.cend())
        return *own;
    return m_registered.value(key);
}

QVariant UserDefaults::userValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

QVariant UserDefaults::registeredValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_registered.value(key);
}

bool UserDefaults::setValue(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    // Storing what is stored already writes nothing: windows store their state as they open, and
    // each write replaces the whole file and waits for the disk. Alike means of the same type
    // too, so that a number stored as a text (or back) is written as it now is.
    const auto stored = m_values.constFind(key);
    // Removing an absent key counts as unchanged, and storing a valid value under an absent key as
    // a change.
    const bool unchanged =
        stored == m_values.cend()
            ? !value.isValid()
            : value.isValid() && stored->metaType() == value.metaType() && *stored == value;
    // After a failed write m_written is false, so setting the same value again retries the file.
    // With writing blocked, m_written stays true and the answer is false, since nothing persists.
    if (unchanged && m_written)
        return m_writable;
    if (!value.isValid())
        m_values.remove(key);
    else
        m_values.insert(key, value);
    return writeLocked();
}

bool UserDefaults::remove(const QString& key)
{
    return setValue(key, QVariant());
}

qint64 UserDefaults::integerValue(const QString& key) const
{
    return scalar(value(key)).toInt();
}

int UserDefaults::intValue(const QString& key) const
{
    // Clamped because a plain cast would wrap: 3000000000 reads as 2147483647 here, not as
    // -1294967296.
    return int(std::clamp<qint64>(integerValue(key), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

bool UserDefaults::boolValue(const QString& key) const
{
    return scalar(value(key)).toBool();
}

QString UserDefaults::stringValue(const QString& key) const
{
    const model::Value v = scalar(value(key));
    return v.isNil() ? QString() : v.toString();
}

QVariantList UserDefaults::arrayValue(const QString& key) const
{
    const QVariant v = value(key);
    // The type has to match exactly. Other values that QVariant could convert to a list give an
    // empty one.
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QVariantMap UserDefaults::dictionaryValue(const QString& key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    // Unlike setValue, this writes even when nothing has changed since the last write.
    return writeLocked();
}

// The caller must already hold m_mutex. It is not recursive, so locking it again here, or calling
// synchronize() from setValue, could deadlock.
bool UserDefaults::writeLocked()
{
    if (!m_writable)
        return false;
    const QString folder = QFileInfo(m_filePath).absolutePath();
    // The folder may not exist before the first write, and mkpath also succeeds when it does. On
    // failure m_values keeps the new value, and the cleared m_written makes the next setValue try
    // again.
    if (!QDir().mkpath(folder) || !DictionaryFile::save(m_filePath, m_values)) {
        CV_DEBUG(QStringLiteral("Writing the settings file %1 failed").arg(m_filePath));
        m_written = false;
        return false;
    }
    m_written = true;
    return true;
}

} // namespace cv::document
