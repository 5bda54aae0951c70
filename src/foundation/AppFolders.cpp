/*
 * Finds the standard user folders and creates the application's own ones whenever they are asked
 * for. Each of those is built on its parent's function through subfolder(), so a failure at one
 * level comes out as an empty path at the levels below it. Nothing is cached: a folder deleted
 * while the program runs is made again on the next call.
 */
#include "foundation/AppFolders.h"

#include "foundation/CBDebugger.h"
#include "foundation/ProductNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace cv::AppFolders
{

namespace
{

// Creates `path` with its parents; an existing folder is fine. Empty when it cannot be made.
QString ensureFolder(const QString& path)
{
    if (path.isEmpty())
        return {};
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    std::error_code error;
    std::filesystem::create_directories(native, error);
    // is_directory() reports into the same error, so the last test keeps its reason;
    // not_a_directory is put in only when the check itself succeeded and found something else.
    if (!error && !std::filesystem::is_directory(native, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        CV_DEBUG(QStringLiteral("Could not create folder %1: %2")
                     .arg(path, QString::fromLocal8Bit(error.message())));
        return {};
    }
    return path;
}

QString subfolder(const QString& parent, const QString& name)
{
    // Without this stop an empty parent would turn the name into a path at the root, such as
    // "/synch".
    if (parent.isEmpty())
        return {};
    return ensureFolder(parent + QLatin1Char('/') + name);
}

} // namespace

QString applicationSupportDirectory()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return subfolder(data, ProductNames::applicationSupportFolderName());
}

QString syncTempFolder()
{
    return subfolder(applicationSupportDirectory(), QStringLiteral("synch"));
}

QString largeImageFolder()
{
    return subfolder(syncTempFolder(), QStringLiteral("large"));
}

QString smallImageFolder()
{
    return subfolder(syncTempFolder(), QStringLiteral("small"));
}

QString previewTempFolder()
{
    return subfolder(applicationSupportDirectory(), QStringLiteral("preview"));
}

QString exampleDBFilePathWithExtension(const QString& extension)
{
    const QString support = applicationSupportDirectory();
    if (support.isEmpty())
        return {};
    return support + QStringLiteral("/Example.") + extension;
}

QString desktopFolder()
{
    // Must stay free of debug lines: CBDebugger asks for this folder while holding its shared
    // mutex, which a log call from here would try to lock again.
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString proposedFolder()
{
    const QString desktop = desktopFolder();
    return !desktop.isEmpty() && QFileInfo(desktop).isDir() ? desktop : documentsFolder();
}

} // namespace cv::AppFolders
