#pragma once

#include <QString>

namespace cv::exampledb
{

// The comics of the example database: all made up here, covers included.
inline constexpr int kSampleComicCount = 12;
// The package's name inside the archive, where the application looks for it when unpacking.
inline constexpr char kArchiveRootFolder[] = "Example.vdxp";

// Writes the example database at `packagePath`: a new database with the pick lists every database
// starts with, plus the sample comics, their series, publishers, credits and characters, and a
// cover drawn for each into the package's Images folder. The path must not exist yet. False,
// with the reason in `error`, when anything could not be written.
bool writeExampleDatabase(const QString& packagePath, QString* error);

// The example database written into a scratch folder and packed into the zip archive at
// `archivePath`, with the package at the archive's top level.
bool writeExampleArchive(const QString& archivePath, QString* error);

} // namespace cv::exampledb
