/*
 * Turns a mouse drag in the item list into a drop on a folder, using event filters on the two
 * viewports. The press position is kept until the pointer has moved far enough; then the selected
 * rows go to the assigner, which recognises its own drag when it reaches the folder panel. A drop
 * hands the target to the assigner and may then move the panel's selection there. The outcome is
 * kept until the next drop.
 */
#include "app/window/ListFolderDrops.h"

#include "app/lifecycle/AppKeys.h"
#include "app/window/FolderPaths.h"

#include "folders/CBFolder.h"
#include "mainwindow/folders/DocumentFolderEnvironment.h"
#include "mainwindow/folders/FolderPanelController.h"
#include "mainwindow/folders/FolderTreeModel.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/SelectionController.h"
#include "mainwindow/widgets/folders/FolderPanelView.h"
#include "mainwindow/widgets/frame/CBLayoutWindowController.h"
#include "mainwindow/widgets/list/DocumentLists.h"
#include "mainwindow/widgets/list/ItemListView.h"
#include "registry/CBApplicationDelegate.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

namespace cv::app
{

namespace
{

// Whether a drop moves the folder panel's selection to its target. In the two-panel layouts the
// list shows the folder's rows, so the panel's selection stays.
bool selectionFollowsEdits(mainwindow::DocumentLists& lists)
{
    // When the list sits in some other window the cast gives null; that counts as not being a
    // two-panel layout, and the user default alone decides.
    const auto* window =
        qobject_cast<const mainwindow::CBLayoutWindowController*>(lists.listView()->window());
    return (!window || !window->is2Layout()) &&
           lists.folderEnvironment().userDefault(QLatin1String(AppKeys::kAfterEditing)).toInt() ==
               AppKeys::kSelectionFollows;
}

} // namespace

// The callbacks keep `registry` and `lists` by reference, so both must outlive this object. The
// assigner reloads the folder outline through the last one.
ListFolderDrops::ListFolderDrops(mainwindow::DocumentLists& lists,
                                 const CBApplicationDelegate& registry,
                                 decltype(mainwindow::DropServices::findField) findField,
                                 std::function<bool()> save, QObject* parent)
    : QObject(parent)
    , m_lists(lists)
    , m_assigner({[&registry](const QString& key) { return registry.folderMetadataForKey(key); },
                  std::move(findField), std::move(save), [&lists] { lists.reloadOutlineView(); }})
{
    // Item views get their mouse and drag events on the viewport, so filters on the views
    // themselves would miss them.
    lists.listView()->viewport()->installEventFilter(this);
    lists.folderPanel()->viewport()->installEventFilter(this);
    lists.folderPanel()->viewport()->setAcceptDrops(true);
    connect(&lists.folders(), &mainwindow::FolderPanelController::treeAboutToBeRebuilt, this,
            [this] { m_assigner.clearDrag(); });
    connect(&lists, &mainwindow::DocumentLists::imagesNeedReload, this,
            [this] { m_assigner.clearDrag(); });
}

// False passes the event on to the viewport as usual; true ends its handling here.
bool ListFolderDrops::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lists.listView()->viewport())
        return listViewportEvent(event);
    if (watched == m_lists.folderPanel()->viewport())
        return folderViewportEvent(event);
    return false;
}

// Presses and releases are only noted and passed on, so clicking and selecting work as before. The
// one event consumed is the move that starts a drag.
bool ListFolderDrops::listViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton)
            m_pressedAt = press->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes: with a start distance of 10, a move by (6, 3) is
        // still a click, while (6, 4) begins the drag.
        if (!m_pressedAt || !(move->buttons() & Qt::LeftButton) ||
            (move->position().toPoint() - *m_pressedAt).manhattanLength() <
                QApplication::startDragDistance())
            return false;
        // Cleared before the drag, since exec runs its own event loop and the release may never
        // arrive here; a leftover position would let a later move start a second drag.
        m_pressedAt.reset();
        startDrag();
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressedAt.reset();
        return false;
    default:
        return false;
    }
}

void ListFolderDrops::startDrag()
{
    std::vector<model::Reflectable*> rows;
    for (model::Reflectable* row : m_lists.selection().selectedItems())
        rows.push_back(row);
    // With nothing selected no drag starts, though the move that led here is still consumed.
    if (rows.empty())
        return;
    auto* drag = new QDrag(m_lists.listView());
    // The QDrag takes ownership of the mime data, hence the release. The call to exec returns only
    // when the drag has ended, with a move as the default action.
    drag->setMimeData(m_assigner.beginDrag(std::move(rows)).release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// Refuses drags that the assigner did not begin, then asks it about the folder under the pointer.
// The drop handler dereferences that folder once this has answered true.
bool ListFolderDrops::acceptsAt(const QDropEvent& event) const
{
    if (!m_assigner.isOwnDrag(event.mimeData()))
        return false;
    mainwindow::FolderPanelView* view = m_lists.folderPanel();
    const QModelIndex index = view->indexAt(event.position().toPoint());
    return m_assigner.acceptsTarget(m_lists.folders().model().folderAt(index));
}

bool ListFolderDrops::folderViewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Each move is
        // judged anew, as the folder under the pointer changes.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (acceptsAt(*drag))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // A refused drop also clears the last outcome, so that lastDrop does not report an earlier
        // one.
        if (!acceptsAt(*drop)) {
            drop->ignore();
            m_lastDrop.reset();
            return true;
        }
        const QModelIndex index = m_lists.folderPanel()->indexAt(drop->position().toPoint());
        const CBFolder* target = m_lists.folders().model().folderAt(index);
        // The drop rebuilds the tree, and the target with it: it is found again by its titles.
        const QStringList targetTitles = titlesBelowRoot(*target);
        // The selected folder is read before the drop runs. Afterwards `target` and `index` may
        // belong to the old tree and must not be used; only the titles carry over.
        m_lastDrop =
            m_assigner.drop(drop->mimeData(), *target, m_lists.folders().currentSelectedFolder());
        // A drop that assigned nothing leaves the selection alone. The timer is bound to this
        // object, so it does not fire if the object is gone by then.
        if (m_lastDrop && m_lastDrop->assigned > 0 && selectionFollowsEdits(m_lists))
            // After the rebuild's own restore, which runs on the next turn as well.
            QTimer::singleShot(
                0, this, [this, targetTitles] { selectFolderWithTitles(m_lists, targetTitles); });
        drop->acceptProposedAction();
        return true;
    }
    default:
        return false;
    }
}

} // namespace cv::app

#include "moc_ListFolderDrops.cpp"
