#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cv::bench
{

// One launch of the real program until its document window has painted and gone quiet.
struct Launch {
    double seconds = 0;    // from starting the process to the end of the window's last paint
    double residentMb = 0; // the program's resident memory once it has been quiet for 50 ms
};

// Starts `app` with empty home and XDG folders under `home` and the offscreen platform, asks it
// to quit once its window has painted and been quiet for 50 ms, and reads what it reports then;
// nullopt when it never painted.
std::optional<Launch> launchToFirstPaint(const QString& app, const QString& home,
                                         const QStringList& arguments);

// A database package holding a copy of `store` (a store file as bench_comics writes it), brought
// to the program's current store version.
bool makePackageFromStore(const QString& packagePath, const QString& store);

} // namespace cv::bench
