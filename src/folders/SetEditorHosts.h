#pragma once

#include <QString>

namespace cv
{

// What the sort-field editor asks of the main window when it gives out index numbers in the
// order of a sort set.
class MainListIndexing
{
public:
    virtual ~MainListIndexing() = default;

    // The number the next renumbered item takes.
    virtual void setCurrentIndexNumber(qint64 number) = 0;
    // Re-sorts the main list by the stored current sort-field set and rebuilds the sort menu.
    virtual void sortFieldDidChange() = 0;
    // Every top-level item of the main list, in the list's present order, takes the next index
    // number; `renewLastEditDate` also gives each a new last-edit date.
    virtual void renumberTopLevelItems(bool renewLastEditDate) = 0;
    // Saves the database; false when it could not be saved.
    virtual bool saveContext() = 0;
};

// What the folder editor asks of the main window and its database.
class FolderPanelHost
{
public:
    virtual ~FolderPanelHost() = default;

    virtual void saveDocument() = 0;
    // The folder panel groups by the set with this identity.
    virtual void changeFolderGrouping(const QString& uuid) = 0;
    // The folder-set menus are built again from the stored sets.
    virtual void updateCustomFoldersMenu() = 0;
};

} // namespace cv
