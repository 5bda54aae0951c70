#include "app/CBApplication.h"

int main(int argc, char** argv)
{
    cv::app::CBApplication application(argc, argv);
    return application.run();
}
