#pragma once

#include <vector>

namespace cv::model
{
class CBCollectible;
}

namespace cv::document
{

class DocumentPort;
class EditSheet;
class MainWindowPort;

// Opens the edit window on the selected items and finishes the edit: kept changes are saved and
// leave no undo history; a cancelled edit after a manual add takes the new item away again.
class ItemEditing
{
public:
    ItemEditing(DocumentPort& document, MainWindowPort& window, EditSheet& sheet);

    // The manual add's part: the new item and what is entered for it form one undo group, which
    // the end of the edit closes (and undoes on Cancel).
    void beginManualAdd();

    // Opens the edit window for the selected items, a section standing for its comic. Nothing
    // opens while an edit runs, without a selection or when the last selected row cannot be
    // edited. True when the window opened.
    bool editSelectedRootItems();
    // The manual add's edit: the window opens on the new item alone, marked as added by hand,
    // so it steps to no other item. False while an edit runs.
    bool editAddedItem(model::CBCollectible* item);
    // The window has moved on from the new item and saved it: the add is kept, and a later
    // Cancel takes back only the edit of the item shown then.
    void keepManualAdd();

    // The edit window's end: non-zero for OK, 0 for Cancel.
    void didEndEditSheet(int returnCode);

    bool isEditing() const { return m_editing; }
    // Whether the edit under way is the manual add's, not yet kept by moving on.
    bool isManualAdd() const { return m_didAddBeforeEdit; }

private:
    // The items Previous and Next step through: the listed ones, then the edited ones the list
    // does not show.
    std::vector<model::CBCollectible*>
    steppedThrough(const std::vector<model::CBCollectible*>& edited) const;

    DocumentPort& m_document;
    MainWindowPort& m_window;
    EditSheet& m_sheet;
    bool m_editing = false;
    bool m_didAddBeforeEdit = false;
    // The item of the manual add being edited; selected again when OK keeps it.
    model::CBCollectible* m_addedItem = nullptr;
};

} // namespace cv::document
