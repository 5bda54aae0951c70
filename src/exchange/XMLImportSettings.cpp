/*
 * Keeps the import file and the cover folder in step with the user defaults: the constructor reads
 * both and each setter writes its own at once, while the database choice is not stored.
 */
#include "exchange/XMLImportSettings.h"

#include "document/UserDefaults.h"
#include "foundation/AppFolders.h"

#include <QFileInfo>

namespace cv::exchange
{

XMLImportSettings::XMLImportSettings(document::UserDefaults& defaults)
    : m_defaults(defaults)
{
    // A default chosen here is not written back, so the stored setting stays empty until a setter
    // is called.
    m_importFileName = defaults.stringValue(QLatin1String(kFileKey));
    if (m_importFileName.isEmpty())
        m_importFileName = AppFolders::desktopFolder();
    m_coverDirectory = defaults.stringValue(QLatin1String(kCoverFolderKey));
    if (m_coverDirectory.isEmpty())
        m_coverDirectory = AppFolders::desktopFolder();
}

void XMLImportSettings::setImportFileName(const QString& path)
{
    m_importFileName = path;
    m_defaults.setValue(QLatin1String(kFileKey), path);
}

void XMLImportSettings::setCoverDirectory(const QString& path)
{
    m_coverDirectory = path;
    m_defaults.setValue(QLatin1String(kCoverFolderKey), path);
}

// Asks the disk anew, so the answer can change while the path stays the same.
bool XMLImportSettings::importButtonEnabled() const
{
    return !m_importFileName.isEmpty() && QFileInfo::exists(m_importFileName);
}

} // namespace cv::exchange
