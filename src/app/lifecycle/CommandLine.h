#pragma once

#include <QString>
#include <QStringList>

namespace cv::app
{

// What the command line asks of a launch: the debug log, and database packages to open.
struct LaunchOptions {
    bool debugLog = false;
    // Quit once the document window has painted, after printing how long that took; start-up
    // timing runs the real program this way.
    bool exitAfterFirstPaint = false;
    QStringList packagePaths; // absolute, in the order given
    QString problem;          // a usage error to report; empty when the line was understood
};

// Reads the arguments after the program name: "--debug-log" switches the log on,
// "--exit-after-first-paint" asks for the timing run, every other
// argument that does not start with "-" names a database package (a "file://" URL is taken as
// its local path, as a desktop file's %f or %u hands it over).
LaunchOptions parseLaunchOptions(const QStringList& arguments);

} // namespace cv::app
