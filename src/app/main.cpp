#include "foundation/ProductNames.h"

#include <QCoreApplication>
#include <QTextStream>

// The document window does not exist yet; until it does, the program reports which layers are
// built so that the README's start command shows the state of the build.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(cv::ProductNames::applicationLongName());
    QTextStream out(stdout);
    out << cv::ProductNames::applicationLongName()
        << ": built the foundation, model and registry libraries; the application window is not "
           "available yet, run the test command to exercise what exists.\n";
    return 0;
}
