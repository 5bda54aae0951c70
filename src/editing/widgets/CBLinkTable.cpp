/*
 * Sets up a read-only, three-column table that takes drops through two callbacks. The test
 * callback answers while data is dragged over the table, and the handler decides at the drop
 * itself.
 */
#include "editing/widgets/CBLinkTable.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>

namespace cv
{

CBLinkTable::CBLinkTable(QWidget* parent)
    : QTableWidget(0, 3, parent)
{
    setHorizontalHeaderLabels({tr("Description"), tr("Address"), tr("Type")});
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    verticalHeader()->hide();
    setAcceptDrops(true);
    // In a scroll area the drag events arrive at the viewport, so it has to accept drops as well.
    viewport()->setAcceptDrops(true);
}

bool CBLinkTable::accepts(const QMimeData* data) const
{
    // Without a test installed, drags are turned away.
    return data && m_dropTest && m_dropTest(*data);
}

void CBLinkTable::dragEnterEvent(QDragEnterEvent* event)
{
    if (accepts(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CBLinkTable::dragMoveEvent(QDragMoveEvent* event)
{
    if (accepts(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CBLinkTable::dropEvent(QDropEvent* event)
{
    // The base class is not called, so QTableWidget does not insert cells from the data itself.
    // Reporting a copy tells the source to keep what was dragged.
    if (m_dropHandler && event->mimeData() && m_dropHandler(*event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace cv

#include "moc_CBLinkTable.cpp"
