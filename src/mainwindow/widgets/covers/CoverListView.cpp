/*
 * Turns QListView into a cover grid that asks for covers as cells are painted and keeps the open
 * requests by row in m_covers. Scrolling puts those requests on hold and restarts m_restTimer;
 * when it runs out, comeToRest() ends the hold and repaints, and the cells ask then. An arriving
 * cover gives up its request and repaints one cell. Changes made through selectRows() are not
 * reported, other selection changes are sent out as rowsSelected.
 */
#include "mainwindow/widgets/covers/CoverListView.h"

#include "mainwindow/list/RowRuns.h"
#include "mainwindow/widgets/covers/BandedScrollBar.h"

#include <QScrollBar>

#include <algorithm>

namespace cv
{

CoverListView::CoverListView(QWidget* parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    // Cells never move: the grid is laid out, not arranged by hand, and needs no drop zones.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setUniformItemSizes(true);
    // Rows are laid out 1000 at a time with events handled in between, so a long list does not
    // freeze the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(1000);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBar(new BandedScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new BandedScrollBar(Qt::Horizontal, this));
    m_restTimer.setSingleShot(true);
    m_restTimer.setInterval(kDefaultRequestDelay);
    connect(&m_restTimer, &QTimer::timeout, this, &CoverListView::comeToRest);
}

CoverListView::~CoverListView() = default;

void CoverListView::setCoverCache(CoverCache* cache)
{
    // The old cache has to be fetched before setCache() replaces it, or its signals would go on
    // reaching this view.
    if (CoverCache* previous = m_covers.cache())
        disconnect(previous, nullptr, this, nullptr);
    m_covers.setCache(cache);
    if (cache) {
        connect(cache, &CoverCache::coverReady, this,
                [this](CoverCache::Ticket ticket) { onCoverArrived(ticket); });
        connect(cache, &CoverCache::coverFailed, this,
                [this](CoverCache::Ticket ticket) { onCoverArrived(ticket); });
    }
    viewport()->update();
}

void CoverListView::setModel(QAbstractItemModel* model)
{
    for (const auto& connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    // The requests are for rows of the old model, so they go before the new one is in place.
    m_covers.dropAll();
    // The view makes a new selection model for every model and leaves the old one to its owner.
    QItemSelectionModel* previous = selectionModel();
    QListView::setModel(model);
    // Deletes just the selection model this view made for itself. One with another parent belongs
    // to somebody else, and setting the same model again keeps the one in use.
    if (previous && previous != selectionModel() && previous->parent() == this)
        previous->deleteLater();
    if (!model)
        return;
    // Requests are kept by row: once rows move, a reply would go to the wrong cell.
    const auto rowsMoved = [this] { dropAllRequests(); };
    m_modelConnections = {
        connect(model, &QAbstractItemModel::modelReset, this, rowsMoved),
        connect(model, &QAbstractItemModel::rowsInserted, this, rowsMoved),
        connect(model, &QAbstractItemModel::rowsRemoved, this, rowsMoved),
        connect(model, &QAbstractItemModel::rowsMoved, this, rowsMoved),
        connect(model, &QAbstractItemModel::layoutChanged, this, rowsMoved),
    };
}

QList<int> CoverListView::selectedRows() const
{
    return selectionModel() ? mainwindow::rowsOf(selectionModel()->selection()) : QList<int>();
}

void CoverListView::selectRows(const QList<int>& rows, bool scroll)
{
    if (!model() || !selectionModel())
        return;
    // Selecting calls selectionChanged() before it returns. The flag keeps that from being
    // reported as the user's doing, which would send the caller's own change back to it.
    m_selectingByCode = true;
    const QItemSelection selection =
        mainwindow::selectionOfRows(*model(), rows, {}, modelColumn(), modelColumn());
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty()) {
        const QModelIndex first = selection.first().topLeft();
        // Makes the row current without touching the selection just made. An empty selection skips
        // this and leaves the view cleared.
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        if (scroll)
            scrollTo(first);
    }
    m_selectingByCode = false;
}

void CoverListView::selectionChanged(const QItemSelection& selected,
                                     const QItemSelection& deselected)
{
    QListView::selectionChanged(selected, deselected);
    if (!m_selectingByCode)
        emit rowsSelected(selectedRows());
}

void CoverListView::setRequestDelay(std::chrono::milliseconds delay)
{
    m_restTimer.setInterval(delay);
    // Without a delay scrolling no longer holds requests, so a hold still in force has to end
    // here: once stopped, the timer would not end it.
    if (delay.count() <= 0) {
        m_restTimer.stop();
        comeToRest();
    }
}

void CoverListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    if (m_restTimer.interval() <= 0)
        return;
    m_covers.setHeld(true);
    // Starting a running timer sets it back. With a delay of 40 ms and a step every 30 ms the hold
    // lasts through the whole scroll and ends 40 ms after the last step.
    m_restTimer.start();
}

void CoverListView::comeToRest()
{
    // Nothing was held back, so there is nothing to repaint for.
    if (!m_covers.isHeld())
        return;
    m_covers.setHeld(false);
    // Cells painted while held show placeholders for covers nobody has asked for yet.
    viewport()->update();
}

void CoverListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!model() || m_covers.pending() == 0)
        return;
    // Scrolling repaints only the strip that comes into view, so which cells left it is
    // judged by geometry, not by what this paint drew.
    const QRect shown = viewport()->rect();
    // Done after the base class has painted, so requests made by this very paint are judged too.
    m_covers.dropUnless([this, &shown](int row) {
        return visualRect(model()->index(row, modelColumn())).intersects(shown);
    });
}

void CoverListView::onCoverArrived(CoverCache::Ticket ticket)
{
    // Gives no row for a ticket that is not among the requests here, such as one of another view
    // on the same cache.
    const std::optional<int> row = m_covers.take(ticket);
    if (row && model())
        update(model()->index(*row, modelColumn()));
}

} // namespace cv

#include "moc_CoverListView.cpp"
