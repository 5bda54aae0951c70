#include "app/lifecycle/CBApplication.h"

int main(int argc, char** argv)
{
    // The details pane's web engine shares its rendering contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    cv::app::CBApplication application(argc, argv);
    return application.run();
}
