#include "app/SelectionAfterEdit.h"

#include "app/AppKeys.h"
#include "app/FolderPaths.h"
#include "folders/CBFolder.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "model/entities/CBCollectible.h"

#include <QItemSelectionModel>
#include <QTimer>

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
    const mainwindow::SelectionController& selection = m_lists.selection();
    m_edited = dynamic_cast<model::CBCollectible*>(selection.lastSelectedObject());
    if (const CBFolder* folder = m_lists.folders().currentSelectedFolder())
        m_folderBefore = titlesBelowRoot(*folder);
    // In the two-panel layouts the comic's row may lie inside a folder row of the list.
    const QModelIndex row = selection.lastSelectedRow();
    if (const auto* held =
            dynamic_cast<const CBFolder*>(m_lists.list().model().objectAt(row.parent())))
        m_rowFolderBefore = titlesBelowRoot(*held);
}

void SelectionAfterEdit::editEnded(bool kept, model::CBCollectible* shownLast)
{
    if (shownLast)
        m_edited = shownLast;
    // Until the user has made a choice in the preferences the rebuild's own restore stands.
    const int choice =
        m_lists.folderEnvironment().userDefault(QLatin1String(AppKeys::kAfterEditing)).toInt();
    if (!kept || !m_edited ||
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

void SelectionAfterEdit::followTo(CBFolder& holding, model::CBCollectible& edited)
{
    mainwindow::FolderPanelController& folders = m_lists.folders();
    if (!isTwoPanelLayout()) {
        folders.selectFolder(&holding);
        m_lists.selectObjects(model::ObjectList{&edited});
        return;
    }
    // The two-panel list shows the parent's folders as rows, the comic inside its folder's row.
    folders.selectFolder(holding.parentFolder());
    const mainwindow::ItemListModel& rows = m_lists.list().model();
    const int folderRow = rows.rowOf(&holding);
    if (folderRow < 0) {
        m_lists.selectObjects(model::ObjectList{&edited});
        return;
    }
    const QModelIndex folderIndex = rows.index(folderRow, 0);
    // A folder row lists its comics once it is opened.
    m_lists.listView()->expand(folderIndex);
    for (int row = 0; row < rows.rowCount(folderIndex); ++row) {
        const QModelIndex comic = rows.index(row, 0, folderIndex);
        if (rows.objectAt(comic) == &edited) {
            m_lists.listView()->selectionModel()->setCurrentIndex(
                comic, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_lists.listView()->scrollTo(comic);
            return;
        }
    }
}

bool SelectionAfterEdit::selectionFollows() const
{
    return m_lists.folderEnvironment().userDefault(QLatin1String(AppKeys::kAfterEditing)).toInt() ==
           AppKeys::kSelectionFollows;
}

void SelectionAfterEdit::restore()
{
    model::CBCollectible* const edited = std::exchange(m_edited, nullptr);
    const CBFolder* root = m_lists.folders().root();
    // Without folders every comic is listed, and the restore has kept it selected.
    if (!root || root->childFolders().empty())
        return;
    // The comic is looked for among the rebuilt folders only: it is never read itself, so one
    // removed meanwhile does no harm.
    if (selectionFollows()) {
        if (CBFolder* holding = folderHolding(m_lists, edited))
            followTo(*holding, *edited);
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
