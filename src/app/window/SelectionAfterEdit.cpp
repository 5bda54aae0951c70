#include "app/window/SelectionAfterEdit.h"

#include "app/lifecycle/AppKeys.h"
#include "app/window/FolderPaths.h"
#include "folders/CBFolder.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/core/KindCast.h"
#include "model/entities/CBCollectible.h"

#include <QItemSelectionModel>
#include <QTimer>

#include <functional>
#include <utility>

namespace cv::app
{

SelectionAfterEdit::SelectionAfterEdit(mainwindow::DocumentLists& lists, QObject* parent)
    : QObject(parent)
    , m_lists(lists)
{
}

void SelectionAfterEdit::editBeginning()
{
    m_folderBefore.clear();
    m_rowFolderBefore.clear();
    m_edited.clear();
    const mainwindow::SelectionController& selection = m_lists.selection();
    // Every row of a large selection is asked: the class descriptions answer without comparing
    // type names.
    for (model::Reflectable* object : selection.selectedItems())
        if (model::kindCast<model::CBCollectible>(object))
            m_edited.append(object);
    if (const CBFolder* folder = m_lists.folders().currentSelectedFolder())
        m_folderBefore = titlesBelowRoot(*folder);
    // In the two-panel layouts the comic's row may lie inside a folder row of the list.
    const QModelIndex row = selection.lastSelectedRow();
    if (const auto* held =
            dynamic_cast<const CBFolder*>(m_lists.list().model().objectAt(row.parent())))
        m_rowFolderBefore = titlesBelowRoot(*held);
}

void SelectionAfterEdit::editEnded(bool kept, const model::ObjectList& editedLast)
{
    if (!editedLast.isEmpty())
        m_edited = editedLast;
    // Until the user has made a choice in the preferences the rebuild's own restore stands.
    const int choice =
        m_lists.folderEnvironment().userDefault(QLatin1String(AppKeys::kAfterEditing)).toInt();
    if (!kept || m_edited.isEmpty() ||
        (choice != AppKeys::kSelectionFollows && choice != AppKeys::kKeepFolder))
        return;
    // After the rebuild's own restore, which runs on the next turn as well.
    QTimer::singleShot(0, this, &SelectionAfterEdit::restore);
}

bool SelectionAfterEdit::isTwoPanelLayout() const
{
    const auto* window =
        qobject_cast<const mainwindow::CBLayoutWindowController*>(m_lists.listView()->window());
    return window && window->is2Layout();
}

void SelectionAfterEdit::follow(const model::ObjectList& edited)
{
    // A filter may hide an edited comic now: only those the rebuilt tree lists are followed. Until
    // the root is known to hold a comic it is compared by address only, so that one removed
    // meanwhile is never read.
    CBFolder& root = *m_lists.folders().root();
    model::ObjectList shown;
    shown.reserve(edited.size());
    for (model::Reflectable* comic : edited)
        if (root.holdsItem(comic))
            shown.append(comic);
    if (shown.isEmpty())
        return;
    CBFolder* inView = folderWithTitles(m_lists, m_folderBefore);
    if (inView && holdsAll(*inView, shown)) {
        followTo(*inView, true, shown);
        return;
    }
    if (CBFolder* holding = deepestFolderHoldingAll(m_lists, shown))
        followTo(*holding, false, shown);
}

void SelectionAfterEdit::followTo(CBFolder& holding, bool inViewBefore,
                                  const model::ObjectList& comics)
{
    mainwindow::FolderPanelController& folders = m_lists.folders();
    // The two-panel list shows a folder's sub-folders as rows: a folder the comics moved to is
    // shown as a row of its parent's list.
    CBFolder* chosen = &holding;
    const bool twoPanels = isTwoPanelLayout();
    if (twoPanels && !inViewBefore && holding.parentFolder())
        chosen = holding.parentFolder();
    if (folders.currentSelectedFolder() != chosen)
        folders.selectFolder(chosen);
    if (twoPanels && !chosen->childFolders().empty())
        selectInFolderRows(comics);
    else
        m_lists.selectObjects(comics);
}

void SelectionAfterEdit::selectInFolderRows(const model::ObjectList& comics)
{
    const QSet<const model::Reflectable*> wanted(comics.begin(), comics.end());
    const mainwindow::ItemListModel& rows = m_lists.list().model();
    mainwindow::ItemListView& view = *m_lists.listView();
    QItemSelection selection;
    QModelIndex first;
    // Depth first through the folder rows holding any of the comics; the others stay closed.
    const std::function<void(const QModelIndex&)> visit = [&](const QModelIndex& parent) {
        for (int row = 0; row < rows.rowCount(parent); ++row) {
            const QModelIndex index = rows.index(row, 0, parent);
            model::Reflectable* object = rows.objectAt(index);
            if (auto* folder = dynamic_cast<CBFolder*>(object)) {
                if (!folder->holdsAnyOf(wanted))
                    continue;
                view.expand(index);
                visit(index);
            } else if (wanted.contains(object)) {
                selection.select(index, index);
                if (!first.isValid())
                    first = index;
            }
        }
    };
    visit({});
    if (!first.isValid())
        return;
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    view.selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    view.scrollTo(first);
}

bool SelectionAfterEdit::selectionFollows() const
{
    return m_lists.folderEnvironment().userDefault(QLatin1String(AppKeys::kAfterEditing)).toInt() ==
           AppKeys::kSelectionFollows;
}

void SelectionAfterEdit::restore()
{
    const model::ObjectList edited = std::exchange(m_edited, {});
    const CBFolder* root = m_lists.folders().root();
    // Without folders every comic is listed, and the restore has kept them selected.
    if (!root || root->childFolders().empty())
        return;
    if (selectionFollows()) {
        follow(edited);
        return;
    }
    if (!selectFolderWithTitles(m_lists, m_folderBefore) || m_rowFolderBefore.isEmpty())
        return;
    // The folder row that held the comic, found again among the list's rows by its titles.
    const mainwindow::ItemListModel& rows = m_lists.list().model();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const auto* folder = dynamic_cast<const CBFolder*>(rows.objectAt(row));
        if (folder && titlesBelowRoot(*folder) == m_rowFolderBefore) {
            m_lists.selectObjects(model::ObjectList{rows.objectAt(row)});
            return;
        }
    }
}

} // namespace cv::app

#include "moc_SelectionAfterEdit.cpp"
