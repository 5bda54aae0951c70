#pragma once

#include <QString>

// The folders the application keeps in the user's home. Each one except the example database
// path and the desktop is created on demand with its parents; an empty path means it could not be
// found or created (a debug line says why), and callers then skip their work.
namespace cv::AppFolders
{

// $XDG_DATA_HOME/Comic Vardex.
QString applicationSupportDirectory();

// Staging folders of the mobile export: "synch", "synch/large" and "synch/small".
QString syncTempFolder();
QString largeImageFolder();
QString smallImageFolder();

// Downloaded preview images: "preview" in the support folder.
QString previewTempFolder();

// "Example.<extension>" in the support folder; the path itself is not created.
QString exampleDBFilePathWithExtension(const QString& extension);

// The user's desktop folder; not created, and it need not exist.
QString desktopFolder();

// The user's documents folder when there is one, else the home folder: a folder that exists.
QString documentsFolder();

// The folder an exported file is proposed in: the desktop when there is one, else
// documentsFolder(). Nothing is created: a proposal that cannot be written would only fail
// later, far from its cause.
QString proposedFolder();

} // namespace cv::AppFolders
