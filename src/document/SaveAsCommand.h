#pragma once

#include "document/PackageError.h"

#include <QString>

namespace cv
{
class Alerts;
}

namespace cv::document
{

class DocumentOpening;
class DocumentPreferences;
class DocumentPort;
class SavePanel;

// Save As: the open database is saved, copied under the chosen name and the copy opened in its
// place. The store is copied with SQLite's online backup, so the copy is consistent even while
// the store is open; the package's other files (preferences, covers) are copied beside it. The
// copy is built under a temporary name and renamed into place only when complete. Any failure is
// shown to the user and the open database stays open.
class SaveAsCommand
{
public:
    SaveAsCommand(DocumentPort& document, SavePanel& panel, DocumentOpening& opening,
                  Alerts& alerts);

    // Asks for the name, then saveAs(); false when cancelled or failed.
    bool saveDocumentAs();
    // The steps after the panel, for the path chosen there (".vdxp" added when missing).
    bool saveAs(const QString& chosenPath);

    // The copy alone: the open package to `targetPath`, which must not exist yet.
    bool copyPackage(const QString& targetPath, PackageError* error);

    // Removes the hidden unfinished copies that a Save As cut off by a crash or a kill left in
    // `folder`; a copy being made now (held by whoever makes it) stays.
    static void removeUnfinishedCopies(const QString& folder);
    // Removes the unfinished copies that `preferences` note (a Save As of this package into any
    // folder, cut off before it could clean up) and forgets them; one still being made stays
    // noted.
    static void removeNotedUnfinishedCopies(DocumentPreferences& preferences);

    // The preference that lists, while a copy is made, the folder it is made in.
    static constexpr char kUnfinishedCopiesKey[] = "kSaveAsUnfinishedCopies";

private:
    // The package's files and a backup of its store, into the folder `partial`.
    bool fillCopy(const QString& source, const QString& partial, PackageError* error);
    // Notes `partial` in the package's preferences file, or forgets it; false when the file
    // cannot be written.
    bool note(const QString& partial, bool making);
    void report(const PackageError& error) const;

    DocumentPort& m_document;
    SavePanel& m_panel;
    DocumentOpening& m_opening;
    Alerts& m_alerts;
};

} // namespace cv::document
