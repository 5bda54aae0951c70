/*
 * Keeps one log file open from startRun() until the next startRun(), so append() writes through
 * the same handle; with an empty path the file stays closed and append() does nothing.
 */
#include "sync/NimboraSyncLog.h"

#include "foundation/AppFolders.h"

#include <QDir>

namespace cv::sync
{

QString NimboraSyncLog::defaultPath()
{
    const QString folder = AppFolders::applicationSupportDirectory();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(kFileName));
}

NimboraSyncLog::NimboraSyncLog(QString path)
    : m_path(std::move(path))
{
}

void NimboraSyncLog::startRun()
{
    m_file.close();
    if (m_path.isEmpty())
        return;
    // QFile takes a new name only while closed.
    m_file.setFileName(m_path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
}

void NimboraSyncLog::append(const QString& report)
{
    if (m_file.isOpen()) {
        m_file.write(report.toUtf8());
        m_file.flush();
    }
}

} // namespace cv::sync
