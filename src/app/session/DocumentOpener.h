#pragma once

#include <QString>

namespace cv::document
{
struct PackageError;
}

namespace cv::app
{

// What start-up and shutdown ask of the one open database. The application holds at most one
// open; opening another closes the first once the new one has been read.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;

    virtual bool hasOpenDocument() const = 0;
    // The open package's path; empty when none is open.
    virtual QString openDocumentPath() const = 0;

    // Opens the package at `packagePath` and shows its window. False, with the reason, when it
    // cannot be read; the database open before stays open then.
    virtual bool openDocument(const QString& packagePath, document::PackageError* error) = 0;
    // Makes a new package at `packagePath` (".vdxp" added when missing) and opens it.
    virtual bool createDocument(const QString& packagePath, document::PackageError* error) = 0;

    // Removes a key from the open database's own preferences only.
    virtual void removeDocumentPreference(const QString& key) = 0;

    // The shutdown steps, in the order they are called; each does nothing with no database open.
    virtual void terminateWindow() = 0;
    virtual bool saveDocument(document::PackageError* error) = 0;
    // Drops the changes no save could store, so that closing writes none of them.
    virtual void discardChanges() = 0;
    virtual bool savePreferencesToFile() = 0;
    virtual void closeDocument() = 0;
};

} // namespace cv::app
