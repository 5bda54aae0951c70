#pragma once

#include "document/SearchQueue.h"

#include <QList>
#include <QString>

#include <vector>

namespace cv::model
{
class CBCollectible;
class CBComic;
class CBLoan;
} // namespace cv::model

namespace cv::document
{

struct PackageError;

// The windows of other parts of the program that the item commands open, each reached through
// the smallest interface the command needs. The product adapts the real windows; tests fake them.

// The edit window, shown as a sheet. It reports its end to ItemEditing::didEndEditSheet.
class EditSheet
{
public:
    virtual ~EditSheet() = default;
    // `items` are the items the window can step through; `selected` the ones it edits, each
    // once.
    virtual void open(const std::vector<model::CBCollectible*>& items,
                      const std::vector<model::CBCollectible*>& selected) = 0;
    // The open window edits an item made by the manual add a moment before: its Cancel takes
    // the item away rather than only the edit.
    virtual void setIsAddedManually(bool added) {}
};

// The update, link and update-settings windows of the online database.
class OnlineWindows
{
public:
    virtual ~OnlineWindows() = default;
    // The update-settings window in its update-only layout; true when the user confirmed it.
    virtual bool runUpdateSettings() = 0;
    // The link window over `searches`; returns when it closes.
    virtual void runLink(const SearchQueue& searches, bool linkAndUpdate) = 0;
    // The update window over `searches`; the product shows it as a sheet.
    virtual void runUpdate(const SearchQueue& searches) = 0;
    // The submission window for `comics`.
    virtual void runSubmit(const std::vector<model::CBComic*>& comics) = 0;
};

// The loan editor; answers its return code: 0 for Cancel.
class LoanEditor
{
public:
    virtual ~LoanEditor() = default;
    virtual int run(model::CBLoan& loan) = 0;
};

// The cloud sync's windows.
class CloudSyncWindows
{
public:
    virtual ~CloudSyncWindows() = default;
    struct LinkAnswer {
        bool link = false;     // the dialog's return code was 1
        bool neverAsk = false; // "Never ask again for these comics" was ticked
    };
    // The link question with its checkbox.
    virtual LinkAnswer askToLink(const QString& title, const QString& message,
                                 const QString& checkboxTitle) = 0;
    // The sync window; returns when it closes.
    virtual void runSync() = 0;
};

// The field selection dialog for the sort order; true for OK.
class SortFieldDialog
{
public:
    virtual ~SortFieldDialog() = default;
    virtual bool run() = 0;
};

// The pick-list manager; returns when it closes.
class PickListManager
{
public:
    virtual ~PickListManager() = default;
    virtual void run(const QString& listToShow, bool allowMerge) = 0;
};

// The save panel: the chosen path, or an empty text when cancelled.
class SavePanel
{
public:
    virtual ~SavePanel() = default;
    virtual QString chooseSavePath(const QString& title, const QString& folder,
                                   const QString& proposedName, const QString& extension) = 0;
};

// Opens and makes databases as the application does: the one open before closes once the new
// one has been read.
class DocumentOpening
{
public:
    virtual ~DocumentOpening() = default;
    virtual bool openDocument(const QString& packagePath, PackageError* error) = 0;
    virtual bool createDocument(const QString& packagePath, PackageError* error) = 0;
};

} // namespace cv::document
