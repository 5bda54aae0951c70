/*
 * Finds the web engine module on disk, loads it at run time and has its exported function create
 * the details view. A caller gets either a view or null, with the reason in the problem string if
 * one was passed.
 */
#include "folders/widgets/WebEngineModule.h"

#include "folders/widgets/DetailsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace cv
{

QStringList WebEngineModule::candidatePaths()
{
#ifdef CV_WEBENGINE_MODULE_FILE
    const QString file = QStringLiteral(CV_WEBENGINE_MODULE_FILE);
    // cleanPath() folds the relative step: /opt/app/bin with ../lib becomes /opt/app/lib.
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                        QStringLiteral(CV_WEBENGINE_MODULE_FROM_BINDIR) + u'/' + file);
    return {installed, QStringLiteral(CV_WEBENGINE_MODULE_BUILD_DIR) + u'/' + file};
#else
    return {};
#endif
}

std::unique_ptr<DetailsView> WebEngineModule::makeView(QString* problem)
{
    const QStringList paths = candidatePaths();
    // Only the first file that exists is tried; if it fails to load, the later path is not used
    // instead.
    for (const QString& path : paths) {
        if (QFileInfo(path).isFile())
            return makeView(path, problem);
    }
    if (problem)
        *problem = paths.isEmpty()
                       ? QStringLiteral("This build has no web engine.")
                       : QStringLiteral("No web engine module in %1.").arg(paths.join(u", "));
    return nullptr;
}

std::unique_ptr<DetailsView> WebEngineModule::makeView(const QString& path, QString* problem)
{
    // The library stays loaded for the life of the process: its views are deleted through code
    // it holds, and unloading the engine is not something it supports.
    QLibrary library(path);
    // resolve() loads the library when needed and returns null both when that fails and when the
    // function is missing.
    const auto make = reinterpret_cast<MakeView>(library.resolve(kEntryPoint));
    if (!make) {
        if (problem)
            *problem = library.errorString();
        return nullptr;
    }
    return std::unique_ptr<DetailsView>(make());
}

} // namespace cv
