/*
 * Turns the argument list into launch options in one pass; an unknown option is recorded and the
 * rest is still read.
 */
#include "app/lifecycle/CommandLine.h"

#include <QDir>
#include <QUrl>

namespace cv::app
{

LaunchOptions parseLaunchOptions(const QStringList& arguments)
{
    LaunchOptions options;
    bool onlyPaths = false;
    for (const QString& argument : arguments) {
        // Only the first "--" is a switch; after it even "--debug-log" or a second "--" is taken
        // as a path.
        if (!onlyPaths && argument == QLatin1String("--")) {
            onlyPaths = true;
        } else if (!onlyPaths && argument == QLatin1String("--debug-log")) {
            options.debugLog = true;
        } else if (!onlyPaths && argument == QLatin1String("--exit-after-first-paint")) {
            options.exitAfterFirstPaint = true;
        } else if (!onlyPaths && argument.startsWith(QLatin1Char('-'))) {
            // Options of Qt itself (-platform, -style) are taken out before we see the line.
            options.problem = QStringLiteral("Unknown option \"%1\".").arg(argument);
        } else if (!argument.isEmpty()) {
            const QUrl url(argument);
            const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
            // Resolved against the directory current at parse time: "../b.vdxp" in /home/x gives
            // /home/b.vdxp. The path need not exist.
            options.packagePaths.append(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
        }
    }
    return options;
}

} // namespace cv::app
