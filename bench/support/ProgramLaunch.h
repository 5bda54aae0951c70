#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cv::bench
{

// One launch of the real program until its document window first paints.
struct Launch {
    double seconds = 0;    // from starting the process to the end of the window's first paint
    double residentMb = 0; // the program's resident memory at that moment
};

// Starts `app` with empty home and XDG folders under `home` and the offscreen platform, asks it
// to quit after its first paint and reads what it reports then; nullopt when it never painted.
std::optional<Launch> launchToFirstPaint(const QString& app, const QString& home,
                                         const QStringList& arguments);

// A database package holding a copy of `store` (a store file as bench_comics writes it), brought
// to the program's current store version.
bool makePackageFromStore(const QString& packagePath, const QString& store);

} // namespace cv::bench
