#pragma once

#include <vector>

namespace cv::model
{
class CBCollectible;
class Object;
} // namespace cv::model

namespace cv::document
{

// What the item commands need of the document window: its selection and its refreshes.
class MainWindowPort
{
public:
    virtual ~MainWindowPort() = default;

    // The objects of the item list's selected rows in selection order: items, and sections of
    // trade paperbacks; folder rows are left out.
    virtual std::vector<model::Object*> selectedObjects() const = 0;
    // The items of the list at the level of its last selected row (the whole list, or the rows
    // inside the folder row that holds it), in the order shown: the ones the edit window can step
    // through.
    virtual std::vector<model::CBCollectible*> listedItems() const = 0;
    // The item the details view shows; nullptr when none.
    virtual model::CBCollectible* currentSelectedCollectible() const = 0;

    virtual void reloadOutlineView() = 0;
    // Until the next reload the list shows this item alone, selected: an item being made is seen
    // while it is edited, whatever folder is chosen.
    virtual void showAlone(model::CBCollectible* /*item*/) {}
    // No row stays selected: an item about to go must not be the selection the next reload
    // reads.
    virtual void clearSelection() {}
    virtual void refreshDetails() = 0;
    // Before removing: the list's first row becomes the selection, so no removed row stays it.
    virtual void selectFirstRow() = 0;
    // After removing `removedCount` rows: the row after the last removed one, else the one before
    // the removed block, becomes the selection.
    virtual void selectAfterRemoval(int removedCount) = 0;
};

} // namespace cv::document
