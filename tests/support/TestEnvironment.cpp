/*
 * Moves the process into a temporary home and does so once. The first isolateEnvironment() creates
 * the folders and sets the variables; later calls, and testHome(), only return the path kept in a
 * static pointer, whose destruction at the end of the process removes the folder.
 */
#include "support/TestEnvironment.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace cv::test
{

namespace
{

std::unique_ptr<QTemporaryDir>& homeDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setEnv(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(value));
}

} // namespace

QString isolateEnvironment()
{
    auto& dir = homeDir();
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/cv-test-XXXXXX"));
        const QString home = dir->path();
        for (const char* sub : {"data", "config", "cache", "runtime", "Desktop"})
            QDir(home).mkpath(QString::fromLatin1(sub));
        // The XDG rules want the runtime folder to be accessible to its owner alone.
        QFile::setPermissions(home + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setEnv("HOME", home);
        setEnv("XDG_DATA_HOME", home + QStringLiteral("/data"));
        setEnv("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
        setEnv("XDG_CACHE_HOME", home + QStringLiteral("/cache"));
        setEnv("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
        qputenv("LC_ALL", "en_US.UTF-8");
        qputenv("LANG", "en_US.UTF-8");
        qputenv("TZ", "UTC");
        // A platform chosen from outside is kept, so the tests can also be run on a visible
        // screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    return dir->path();
}

QString testHome()
{
    return isolateEnvironment();
}

} // namespace cv::test
