#pragma once

#include <QString>

namespace cv::app
{

// The example database the application brings along, unpacked into the support folder the
// first time it is missing there.
namespace ExampleDatabase
{

inline constexpr char kPackageName[] = "Example.vdxp";
// Where the build puts the archive among the application's resources.
inline constexpr char kBundledArchive[] = ":/bundle/Example.zip";

enum class Outcome {
    AlreadyThere, // a package is at the path; it is left alone
    Installed,
    NoArchive, // this build carries no example; the application starts without it
    Failed,    // the archive was refused or could not be unpacked; nothing was left behind
};

// "<support folder>/Example.vdxp"; empty when there is no support folder.
QString examplePath();

// Unpacks the archive at `archivePath` (a file, or a Qt resource path) into `examplePath` when
// nothing is there. The archive holds the package "Example.vdxp" at its top level; everything
// else in it is refused, and nothing appears at `examplePath` until all of it was unpacked.
Outcome installIfMissing(const QString& examplePath, const QString& archivePath);

} // namespace ExampleDatabase

} // namespace cv::app
