/*
 * Copies the current view's selection to the other views through the port and then schedules the
 * details page. While it drives the views, m_applying makes it ignore the selection reports this
 * causes. A generation counter shared with the scheduled tasks lets a newer selection cancel an
 * older request.
 */
#include "mainwindow/covers/ItemViewsSync.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace cv
{

namespace
{

// A selection as an index set: ascending, each row once, no negative rows.
QList<int> normalized(QList<int> rows)
{
    rows.removeIf([](int row) { return row < 0; });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

ItemViewsSync::ItemViewsSync(ItemViewsPort& port, Schedule schedule)
    : m_port(port)
    , m_schedule(std::move(schedule))
{
}

bool ItemViewsSync::setCurrentView(ItemView view)
{
    if (view != ItemView::List && m_coversNeedReload) {
        const QScopedValueRollback applying(m_applying, true);
        // Drops a details request still waiting from before the reload.
        ++*m_detailsGeneration;
        m_port.reloadCovers();
        m_coversNeedReload = false;
        const QList<int> rows = normalized(m_port.listSelection());
        m_port.selectThumbnails(rows);
        // The cover flow shows a single item, so it gets the highest row: 9 for a selection of 2,
        // 5 and 9.
        m_port.selectCoverFlow(rows.isEmpty() ? -1 : rows.last());
    }
    // Checked after the reload, so choosing the current cover view again still refreshes stale
    // covers, though the answer is false.
    if (view == m_current)
        return false;
    m_current = view;
    return true;
}

void ItemViewsSync::markCoversForReload()
{
    m_coversNeedReload = true;
}

void ItemViewsSync::selectionChanged(ItemView source, const QList<int>& rows)
{
    if (m_applying || source != m_current)
        return;
    const QScopedValueRollback applying(m_applying, true);
    apply(normalized(rows));
}

void ItemViewsSync::apply(const QList<int>& rows)
{
    if (m_current != ItemView::List)
        m_port.selectListRows(rows);
    if (m_current != ItemView::Thumbnails)
        m_port.selectThumbnails(rows);
    if (m_current != ItemView::CoverFlow)
        m_port.selectCoverFlow(rows.isEmpty() ? -1 : rows.last());
    if (m_current != ItemView::Shelf)
        m_port.selectShelf(rows);

    if (!rows.isEmpty() && rows.first() != 0)
        m_lastSelectedRowIndex = rows.first();

    // Raised for an empty selection or a folder too, so that details of the item left behind do
    // not turn up later.
    ++*m_detailsGeneration;
    if (!rows.isEmpty() && m_port.isCollectible(rows.last())) {
        requestDetails(rows.last());
        if (!m_detailTabLocked)
            m_port.setDetailTab(0);
    }
}

void ItemViewsSync::requestDetails(int row)
{
    const auto delay = m_current == ItemView::CoverFlow ? kCoverFlowDetailsDelay
                                                        : std::chrono::milliseconds::zero();
    ItemViewsPort* port = &m_port;
    // The task may outlive this object. It holds the counter weakly and touches the port only if
    // the counter still exists and is unchanged: a request made at 7 does nothing once it reads 8.
    const std::weak_ptr<quint64> current = m_detailsGeneration;
    m_schedule(delay, [port, current, generation = *m_detailsGeneration, row] {
        const auto latest = current.lock();
        if (latest && *latest == generation)
            port->showDetails(row);
    });
}

std::optional<QList<int>> ItemViewsSync::selectedCoverRows(const QList<int>& rows, int coverCount)
{
    const QList<int> sorted = normalized(rows);
    // Sorted, so the last row is the greatest. With 10 covers, rows 3 and 12 give nothing at all
    // rather than row 3 alone.
    if (sorted.isEmpty() || sorted.last() >= coverCount)
        return std::nullopt;
    return sorted;
}

} // namespace cv
