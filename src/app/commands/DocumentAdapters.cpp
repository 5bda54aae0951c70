#include "app/commands/DocumentAdapters.h"

#include "document/CBComicDocument.h"
#include "document/DatabasePackage.h"
#include "document/SelectionRows.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/core/KindCast.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/store/Context.h"

#include <QItemSelectionModel>

#include <algorithm>

namespace cv::app
{

ComicDocumentPort::ComicDocumentPort(document::CBComicDocument& document,
                                     document::UserDefaults& defaults,
                                     model::NotificationCenter& notifications, Alerts& alerts)
    : m_document(document)
    , m_defaults(defaults)
    , m_notifications(notifications)
    , m_alerts(alerts)
{
}

document::DocumentUndo& ComicDocumentPort::undo()
{
    return m_document.undoStack();
}

model::Context& ComicDocumentPort::context()
{
    return *m_document.context();
}

document::DocumentPreferences& ComicDocumentPort::preferences()
{
    return m_document.documentPreferences();
}

QString ComicDocumentPort::packagePath() const
{
    return m_document.package().path();
}

bool ComicDocumentPort::saveDocument(document::PackageError* error)
{
    return m_document.save(error);
}

void ComicDocumentPort::tellSaveFailure(const document::PackageError& error,
                                        const QString& unsaved)
{
    m_document.saveFailures().report(m_alerts, error, unsaved);
}

std::vector<model::CBCollectible*> ComicDocumentPort::allItems()
{
    std::vector<model::CBCollectible*> items;
    for (model::Object* object : context().fetch({QStringLiteral("Comic")}).objects) {
        if (auto* item = dynamic_cast<model::CBCollectible*>(object))
            items.push_back(item);
    }
    return items;
}

void ComicDocumentPort::appendToSelect(model::CBCollectible* item)
{
    if (item)
        m_toSelect.push_back(item);
}

std::vector<model::CBCollectible*> ComicDocumentPort::takeItemsToSelect()
{
    return std::exchange(m_toSelect, {});
}

ListWindowPort::ListWindowPort(mainwindow::DocumentLists& lists, Hooks hooks)
    : m_lists(lists)
    , m_hooks(std::move(hooks))
{
}

std::vector<model::Object*> ListWindowPort::selectedObjects() const
{
    std::vector<model::Object*> objects;
    objects.reserve(size_t(m_lists.selection().selectedCount()));
    for (model::Reflectable* row : m_lists.selection().selectedItems()) {
        // Folder rows are not items; they are left out. Asked of every row of a large selection:
        // the class descriptions answer it without comparing type names.
        if (auto* item = model::kindCast<model::CBItem>(row))
            objects.push_back(item);
    }
    return objects;
}

document::SelectionSnapshot ListWindowPort::selectionSnapshot() const
{
    // Folder rows are not items: the rules see the item rows alone, as selectedObjects() has them.
    // The walk may run after this returns, when a rule asks: it holds the list's selection, which
    // lives as long as the window.
    const auto walkItems =
        [selection = &m_lists.selection()](const std::function<bool(const model::Object*)>& visit,
                                           bool backwards) {
            selection->visitSelected(
                [&visit](model::Reflectable* row) {
                    auto* item = model::kindCast<model::CBItem>(row);
                    return !item || visit(item);
                },
                backwards);
        };
    const auto endItem = [&walkItems](bool backwards) {
        const model::Object* found = nullptr;
        walkItems(
            [&found](const model::Object* item) {
                found = item;
                return false;
            },
            backwards);
        return found;
    };
    const qsizetype count = m_lists.selection().selectedItemRowCount();
    if (count == 0)
        return document::selectionSnapshotOf(0, nullptr, nullptr, {});
    return document::selectionSnapshotOf(
        count, endItem(false), endItem(true),
        [walkItems](const std::function<bool(const model::Object*)>& visit) {
            walkItems(visit, false);
        });
}

std::vector<model::CBCollectible*> ListWindowPort::listedItems() const
{
    // The level of the last selected row: the top rows, or, in the two-panel layouts, the rows
    // inside the folder row that holds it; its folder rows are not items.
    const QModelIndex last = m_lists.selection().lastSelectedRow();
    const QModelIndex level = last.isValid() ? last.parent() : QModelIndex();
    const mainwindow::ItemListModel& model = m_lists.list().model();
    std::vector<model::CBCollectible*> items;
    const int count = model.rowCount(level);
    for (int row = 0; row < count; ++row) {
        if (auto* item =
                dynamic_cast<model::CBCollectible*>(model.objectAt(model.index(row, 0, level))))
            items.push_back(item);
    }
    return items;
}

model::CBCollectible* ListWindowPort::currentSelectedCollectible() const
{
    return m_hooks.currentCollectible ? m_hooks.currentCollectible() : nullptr;
}

void ListWindowPort::reloadOutlineView()
{
    m_lists.reloadOutlineView();
}

void ListWindowPort::showAlone(model::CBCollectible* item)
{
    m_lists.showAlone(model::ObjectList{item});
}

void ListWindowPort::clearSelection()
{
    m_lists.listView()->selectionModel()->clearSelection();
}

void ListWindowPort::refreshDetails()
{
    if (m_hooks.refreshDetails)
        m_hooks.refreshDetails();
}

void ListWindowPort::selectFirstRow()
{
    m_removalRow = -1;
    for (const mainwindow::SelectionController::RowSpan& span : m_lists.selection().selectedSpans())
        m_removalRow = std::max(m_removalRow, span.last);
    m_lists.selection().selectItemByIdx(0);
}

void ListWindowPort::selectAfterRemoval(int removedCount)
{
    const int count = m_lists.list().model().rowCount();
    if (count == 0 || m_removalRow < 0)
        return;
    // The row after the removed block now stands where the block began; past the end, the row
    // before the block.
    const int after = m_removalRow - removedCount + 1;
    m_lists.selection().selectItemByIdx(after < count ? std::max(after, 0) : count - 1);
    m_removalRow = -1;
}

} // namespace cv::app
