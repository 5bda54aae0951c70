#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cv::bench
{

// One launch of the real program up to the first paint of its document window.
struct Launch {
    double seconds = 0;    // from starting the process to the end of the window's first paint
    double residentMb = 0; // the program's resident memory at that moment
};

// Starts `app` with `arguments` in an environment of its own under `home` (empty home and XDG
// folders, the offscreen platform), asks it to quit after its first paint and reads the steady
// clock and resident memory it prints then. Nullopt when the program never painted its window.
std::optional<Launch> launchToFirstPaint(const QString& app, const QString& home,
                                         const QStringList& arguments);

} // namespace cv::bench
