#pragma once

#include "document/PackageError.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace cv::model
{
class CBCollectible;
class Context;
class NotificationCenter;
} // namespace cv::model

namespace cv::document
{

class DocumentPreferences;
class UserDefaults;

// The undo manager of the open database as the item commands drive it. Registration is off
// outside the commands that switch it on; one group is one undoable action.
class DocumentUndo
{
public:
    virtual ~DocumentUndo() = default;
    virtual void setRegistrationEnabled(bool enabled) = 0;
    virtual void beginGroup() = 0;
    virtual void endGroup() = 0;
    // Undoes the last group and drops the redo step that leaves, so nothing can bring it back.
    virtual void undoLastGroup() = 0;
    virtual void removeAllActions() = 0;
};

// What the item commands need of the open database. The document implements it; tests put it
// over a real package.
class DocumentPort
{
public:
    virtual ~DocumentPort() = default;

    virtual model::Context& context() = 0;
    virtual DocumentPreferences& preferences() = 0;
    virtual UserDefaults& defaults() = 0;
    virtual DocumentUndo& undo() = 0;
    virtual model::NotificationCenter& notifications() = 0;
    virtual QString packagePath() const = 0;

    // Writes pending changes of the store and the package's preferences; false with the reason.
    // A failed save keeps the changes pending: the next save writes them.
    virtual bool saveDocument(PackageError* error) = 0;
    // Tells the user that a save failed: the store's reason and that `unsaved` (one sentence on
    // what the command changed) is not stored yet. The document's window says it once per action;
    // a port without a window logs it.
    virtual void tellSaveFailure(const PackageError& error, const QString& unsaved);
    // Every item of the database.
    virtual std::vector<model::CBCollectible*> allItems() = 0;
    // Items the window selects at its next reload (added, duplicated, merged items).
    virtual void appendToSelect(model::CBCollectible* item) = 0;
};

// Saves the document; when that fails the user hears why and that `unsaved` (one sentence saying
// what the command changed) is not stored yet. False when the save failed.
bool saveDocumentOrTell(DocumentPort& document, const QString& unsaved);

// A setting of the open database, or the user's setting when the database has none.
QVariant documentSetting(DocumentPort& document, const QString& key);

} // namespace cv::document
