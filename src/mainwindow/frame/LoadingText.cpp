/*
 * Chooses between two fixed messages, one for a collection being updated and one for a plain load,
 * both asking the user not to quit.
 */
#include "mainwindow/frame/LoadingText.h"

namespace cv::mainwindow
{

QString loadingPanelText(bool migrating)
{
    return migrating ? QStringLiteral("Updating collection to the latest version. This could take "
                                      "a few minutes. Please do not quit the program.")
                     : QStringLiteral("Loading collection. This could take a few minutes. Please "
                                      "do not quit the program.");
}

} // namespace cv::mainwindow
