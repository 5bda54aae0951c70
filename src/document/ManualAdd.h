#pragma once

#include <QString>

#include <functional>

namespace cv
{
class Alerts;
class CBApplicationDelegate;
} // namespace cv

namespace cv::model
{
class CBCollectible;
}

namespace cv::document
{

class DocumentPort;
class ItemEditing;
class MainWindowPort;

// Adding a comic by hand: a new comic with the next running number, its own identity and the
// field defaults becomes the list's selection, and the edit window opens on it. The comic and
// everything typed for it form one undo group, so Cancel leaves the database as it was and gives
// the running number back. Adding to the example database asks first.
class ManualAdd
{
public:
    struct Options {
        // The example database's package; an add to it asks whether to make a new one instead.
        QString exampleDatabasePath;
        // The application's command that makes a new database.
        std::function<void()> newDatabase;
    };

    // Every reference must outlive the add; `metadata` gives the field defaults when set.
    ManualAdd(DocumentPort& document, MainWindowPort& window, ItemEditing& editing, Alerts& alerts,
              const CBApplicationDelegate* metadata, Options options);

    // The command's first half: the new comic, made and handed to the window to select. Nothing
    // is made while an edit or another add runs, or when the user chose a new database instead
    // of adding to the example one. True when the comic waits for addItemManually().
    bool addRootItem();
    // The second half, once the command has returned: the edit window opens on the new comic.
    // False when no add waits.
    bool addItemManually();

    // Whether the open database is the example one.
    bool isAddingToExampleDB() const;
    // The guard of both add commands (this one and "Add Comics"): on the example database the
    // user is asked whether to make a new database instead. False when the user chose that (the
    // new-database command then runs); true when the add may go on.
    bool mayAddToThisDatabase();

private:
    bool confirmAddingToExample();
    model::CBCollectible* addCollectible();

    DocumentPort& m_document;
    MainWindowPort& m_window;
    ItemEditing& m_editing;
    Alerts& m_alerts;
    const CBApplicationDelegate* m_metadata;
    Options m_options;
    // The user chose to add to the example database; the next add command does not ask again.
    bool m_forceOpenAdd = false;
    model::CBCollectible* m_pending = nullptr;
};

} // namespace cv::document
