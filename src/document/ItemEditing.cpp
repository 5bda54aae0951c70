#include "document/ItemEditing.h"

#include "document/CommandWindows.h"
#include "document/DocumentPort.h"
#include "document/MainWindowPort.h"
#include "model/core/KindCast.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBComicStory.h"

#include <QSet>

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace cv::document
{

namespace
{

// An item, or a section of a trade paperback, may be edited; the edit is always the item's.
// Asked of every selected row: the class descriptions answer it without comparing type names.
model::CBCollectible* editedItemOf(model::Object* object)
{
    if (auto* item = model::kindCast<model::CBCollectible>(object))
        return item;
    if (auto* section = model::kindCast<model::CBComicStory>(object))
        return model::kindCast<model::CBCollectible>(section->mainParent());
    return nullptr;
}

} // namespace

ItemEditing::ItemEditing(DocumentPort& document, MainWindowPort& window, EditSheet& sheet)
    : m_document(document)
    , m_window(window)
    , m_sheet(sheet)
{
}

void ItemEditing::beginManualAdd()
{
    m_didAddBeforeEdit = true;
    m_document.undo().setRegistrationEnabled(true);
    m_document.undo().beginGroup();
}

bool ItemEditing::editSelectedRootItems()
{
    if (m_editing)
        return false;
    const std::vector<model::Object*> selection = m_window.selectedObjects();
    if (selection.empty() || !editedItemOf(selection.back()))
        return false;

    std::vector<model::CBCollectible*> edited;
    edited.reserve(selection.size());
    // An item reached twice (its row and a section's, or its rows in two folders) is edited
    // once. The set's slots are made in blocks, not one a comic as a node-based set's are.
    QSet<model::CBCollectible*> seen;
    seen.reserve(qsizetype(selection.size()));
    for (model::Object* object : selection) {
        model::CBCollectible* item = editedItemOf(object);
        if (!item)
            continue;
        const qsizetype before = seen.size();
        seen.insert(item);
        if (seen.size() == before)
            continue;
        // The edit window shows the texts the items derive from their related records; loaded
        // while the item is at hand, as a second walk over every comic would fetch each again.
        item->loadTransients();
        edited.push_back(item);
    }
    m_editing = true;
    m_document.undo().setRegistrationEnabled(true);
    // Several items are edited in place, never stepped through: the list is gathered for one.
    m_sheet.open(edited.size() == 1 ? steppedThrough(edited) : edited, edited);
    return true;
}

std::vector<model::CBCollectible*>
ItemEditing::steppedThrough(const std::vector<model::CBCollectible*>& edited) const
{
    std::vector<model::CBCollectible*> listed = m_window.listedItems();
    // By a set: a search of a list of every comic per item would cost the square of it.
    const std::unordered_set<model::CBCollectible*> inList(listed.begin(), listed.end());
    for (model::CBCollectible* item : edited)
        if (!inList.count(item))
            listed.push_back(item);
    return listed;
}

bool ItemEditing::editAddedItem(model::CBCollectible* item)
{
    if (m_editing || !item)
        return false;
    item->loadTransients();
    m_editing = true;
    m_addedItem = item;
    m_document.undo().setRegistrationEnabled(true);
    m_sheet.open({item}, {item});
    // A sheet that could not show the item has ended the edit already.
    if (m_editing)
        m_sheet.setIsAddedManually(true);
    return true;
}

void ItemEditing::keepManualAdd()
{
    if (!m_didAddBeforeEdit)
        return;
    m_didAddBeforeEdit = false;
    m_addedItem = nullptr;
    m_document.undo().endGroup();
}

void ItemEditing::didEndEditSheet(int returnCode)
{
    DocumentUndo& undo = m_document.undo();
    const bool added = m_didAddBeforeEdit;
    model::CBCollectible* const addedItem = std::exchange(m_addedItem, nullptr);
    if (added) {
        m_didAddBeforeEdit = false;
        undo.endGroup();
    }
    // The edit window has already reverted its own changes on Cancel; what is left to undo is
    // the manual add that came before it.
    if (returnCode != 0) {
        undo.removeAllActions();
    } else if (added) {
        // The new item's row lets go of it first: the save below frees the item for good.
        m_window.clearSelection();
        undo.undoLastGroup();
    }
    // The kept new item stays the selection once the list has been reloaded.
    if (returnCode != 0 && addedItem)
        m_document.appendToSelect(addedItem);

    saveDocumentOrTell(m_document, QStringLiteral("The edit is not saved yet."));
    undo.setRegistrationEnabled(false);
    m_editing = false;
    m_window.reloadOutlineView();
    m_window.refreshDetails();
}

} // namespace cv::document
