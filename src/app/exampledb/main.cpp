// Writes the example database the application carries, as a zip archive at the path given.

#include "app/exampledb/ExampleDatabaseWriter.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Covers are drawn with fonts, which want a GUI application, but a build has no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: make-example-db <archive path>\n");
        return 2;
    }
    QString error;
    if (!cv::exampledb::writeExampleArchive(arguments.at(1), &error)) {
        std::fprintf(stderr, "make-example-db: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
