/*
 * Installs the example package through early exits: the target is checked first, then the archive,
 * and only then is anything copied or unpacked. An archive in the resources takes a detour through
 * a temporary file, while one on disk is read in place.
 */
#include "app/lifecycle/ExampleDatabase.h"

#include "foundation/AppFolders.h"
#include "foundation/CBDebugger.h"
#include "foundation/ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace cv::app::ExampleDatabase
{

QString examplePath()
{
    return AppFolders::exampleDBFilePathWithExtension(QStringLiteral("vdxp"));
}

Outcome installIfMissing(const QString& examplePath, const QString& archivePath)
{
    if (examplePath.isEmpty())
        return Outcome::Failed;
    const QFileInfo target(examplePath);
    // exists() follows links and is false for a dangling one; isSymLink() keeps such a link from
    // passing as a free path.
    if (target.exists() || target.isSymLink())
        return Outcome::AlreadyThere;
    CV_DEBUG(QStringLiteral("Installing Example DB"));
    if (archivePath.isEmpty() || !QFile::exists(archivePath)) {
        CV_DEBUG(QStringLiteral("This build carries no example database"));
        return Outcome::NoArchive;
    }

    // The zip reader wants a real file; a resource is copied out first.
    QString readablePath = archivePath;
    // Declared outside the block because its destructor deletes the file, which the extraction
    // below still has to read.
    QTemporaryFile copy;
    if (archivePath.startsWith(QLatin1Char(':'))) {
        QFile resource(archivePath);
        // A short write counts as a failure, and the flush hands buffered bytes to the file before
        // it is opened again by name.
        if (!copy.open() || !resource.open(QIODevice::ReadOnly) ||
            copy.write(resource.readAll()) != resource.size() || !copy.flush()) {
            CV_DEBUG(QStringLiteral("Could not copy the example archive out of the resources"));
            return Outcome::Failed;
        }
        readablePath = copy.fileName();
    }

    ZipExtractOptions options;
    options.rootFolder = QString::fromLatin1(kPackageName);
    const ZipResult result = extractZipArchive(readablePath, examplePath, options);
    if (!result.ok()) {
        CV_DEBUG(QStringLiteral("The example database was not installed: %1").arg(result.message));
        return Outcome::Failed;
    }
    return Outcome::Installed;
}

} // namespace cv::app::ExampleDatabase
