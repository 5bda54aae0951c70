/*
 * Keeps a small dictionary in memory, read once from a property list at construction and written
 * back whole whenever a key is set or removed.
 */
#include "scanners/CBSettingsManager.h"

#include "foundation/AppFolders.h"
#include "foundation/CBDebugger.h"
#include "foundation/PropertyList.h"

#include <QDir>

namespace cv::scanners
{

CBSettingsManager::CBSettingsManager(QString filePath)
    : m_filePath(std::move(filePath))
{
    CV_DEBUG(QStringLiteral("Loading settings from file"));
    if (m_filePath.isEmpty())
        return;
    if (const std::optional<QVariant> stored = PropertyList::read(m_filePath))
        m_dictionary = stored->toMap();
}

QString CBSettingsManager::settingsFilePath()
{
    const QString folder = AppFolders::applicationSupportDirectory();
    // Passing the empty result on to the constructor gives a store that lives in memory alone.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("settings.plist"));
}

bool CBSettingsManager::setObjectForKey(const QVariant& value, const QString& key)
{
    if (key.isEmpty())
        return false;
    if (value.isNull())
        m_dictionary.remove(key);
    else
        m_dictionary.insert(key, value);
    // The path is tested first, so write is not called for an empty one.
    const bool saved = !m_filePath.isEmpty() && PropertyList::write(m_filePath, m_dictionary);
    CV_DEBUG(saved ? QStringLiteral("Preferences saved")
                   : QStringLiteral("Preferences not saved!"));
    return saved;
}

} // namespace cv::scanners
