/*
 * Keeps three cover views in step with the item list's selection. All three show m_flat, which
 * numbers the list's rows in one flat sequence, so a row number means the same item in each view.
 * A selection change in the list or a cover view goes to m_sync as flat rows, and the sync acts on
 * the views through the ItemViewsPort this object provides. The views are made without a parent:
 * addViewsTo() gives them to a stack, and the destructor deletes those that still have none.
 */
#include "mainwindow/widgets/covers/CoverPanes.h"

#include "mainwindow/ItemListRoles.h"
#include "mainwindow/covers/ShelfBoards.h"
#include "mainwindow/widgets/covers/AlphabetBar.h"
#include "mainwindow/widgets/covers/CoverFlowView.h"
#include "mainwindow/widgets/covers/ShelfView.h"
#include "mainwindow/widgets/covers/ThumbnailView.h"

#include <QItemSelectionModel>
#include <QStackedWidget>

#include <utility>

namespace cv
{

// The selection model is kept by reference and is still used in the destructor, so it must outlive
// this object. The shelf and the alphabet bar read m_services, not the parameter that was moved
// from, so that member has to be declared before them.
CoverPanes::CoverPanes(QItemSelectionModel& listSelection, Services services, QObject* parent)
    : QObject(parent)
    , m_listSelection(listSelection)
    , m_services(std::move(services))
    , m_thumbnails(new ThumbnailView)
    , m_coverFlow(new CoverFlowView)
    , m_shelf(new ShelfView(m_services.icons))
    , m_alphabetBar(new AlphabetBar(m_services.alphabetSettings))
{
    // The flat rows come from the very model the selection belongs to; otherwise its indexes could
    // not be turned into flat rows and back.
    m_flat.setSourceModel(listSelection.model());

    m_thumbnails->setCoverCache(&m_services.covers);
    m_thumbnails->setCoverRole(mainwindow::CoverPathRole);
    m_thumbnails->setBackgroundImage(ShelfBoards::board(0));
    m_thumbnails->setModel(&m_flat);
    m_thumbnails->setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_coverFlow->setCoverCache(&m_services.covers);
    m_coverFlow->setCoverRole(mainwindow::CoverPathRole);
    m_coverFlow->setModel(&m_flat);

    m_shelf->setCoverCache(&m_services.covers);
    m_shelf->setModel(&m_flat);
    m_shelf->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // A details request replaces the one before it, which the sync would drop anyway.
    ItemViewsPort& port = *this;
    m_sync = std::make_unique<ItemViewsSync>(
        port, [this](std::chrono::milliseconds delay, std::function<void()> task) {
            m_pendingDetails = m_services.scheduler.singleShot(delay, std::move(task));
        });
    // Comes after the models are set. The cover flow announces its first row when it gets a model
    // with rows, and that must not reach the sync as a choice of the user.
    connectViews();
}

CoverPanes::~CoverPanes()
{
    // The task came from the sync and must not run once the sync is gone.
    m_pendingDetails.cancel();
    // Views a window took outlive the rows and the sync kept here: they let go of both first.
    m_listSelection.disconnect(this);
    for (CoverListView* view : {static_cast<CoverListView*>(m_thumbnails.data()),
                                static_cast<CoverListView*>(m_shelf.data())}) {
        if (view) {
            // Disconnected first, so that nothing the view emits while it lets go of its model
            // comes back to an object being destroyed.
            view->disconnect(this);
            view->setModel(nullptr);
        }
    }
    if (m_coverFlow) {
        m_coverFlow->disconnect(this);
        m_coverFlow->setModel(nullptr);
    }
    if (m_alphabetBar)
        m_alphabetBar->disconnect(this);
    // Views no window took are still ours.
    for (QWidget* view :
         {static_cast<QWidget*>(m_thumbnails.data()), static_cast<QWidget*>(m_coverFlow.data()),
          static_cast<QWidget*>(m_shelf.data()), static_cast<QWidget*>(m_alphabetBar.data())}) {
        // A view with a parent is deleted by that parent, and one deleted already reads as null
        // here.
        if (view && !view->parent())
            delete view;
    }
}

void CoverPanes::connectViews()
{
    connect(&m_listSelection, &QItemSelectionModel::selectionChanged, this,
            [this] { m_sync->selectionChanged(ItemView::List, listSelection()); });
    connect(m_thumbnails, &CoverListView::rowsSelected, this, [this](const QList<int>& rows) {
        m_sync->selectionChanged(ItemView::Thumbnails, rows);
    });
    connect(m_shelf, &CoverListView::rowsSelected, this,
            [this](const QList<int>& rows) { m_sync->selectionChanged(ItemView::Shelf, rows); });
    // The cover flow has one current row instead of a selection, so it reports a list of one, or
    // an empty list for -1.
    connect(m_coverFlow, &CoverFlowView::currentIndexChanged, this, [this](int row) {
        m_sync->selectionChanged(ItemView::CoverFlow, row < 0 ? QList<int>{} : QList<int>{row});
    });

    connect(m_thumbnails, &ThumbnailView::listMenuRequested, this, &CoverPanes::listMenuRequested);
    connect(m_shelf, &ShelfView::menuRequested, this, &CoverPanes::shelfMenuRequested);
    connect(m_shelf, &ShelfView::editRequested, this, &CoverPanes::editRequested);
    connect(m_coverFlow, &CoverFlowView::activated, this, &CoverPanes::editRequested);
    connect(m_alphabetBar, &AlphabetBar::selectionChanged, this,
            &CoverPanes::alphabetSelectionChanged);

    // Connected after the views took the model. Qt calls slots in the order they were connected,
    // so the views have dealt with the reset before itemsChanged() gives them a selection.
    connect(&m_flat, &QAbstractItemModel::modelReset, this, &CoverPanes::itemsChanged);
}

void CoverPanes::addViewsTo(QStackedWidget& stack)
{
    const std::pair<ItemView, QWidget*> pages[] = {
        {ItemView::Thumbnails, m_thumbnails},
        {ItemView::CoverFlow, m_coverFlow},
        {ItemView::Shelf, m_shelf},
    };
    for (const auto& [view, widget] : pages) {
        const int page = int(view);
        if (page >= stack.count()) {
            stack.addWidget(widget);
            continue;
        }
        QWidget* standIn = stack.widget(page);
        stack.insertWidget(page, widget);
        stack.removeWidget(standIn);
        standIn->deleteLater();
    }
}

bool CoverPanes::setCurrentView(ItemView view)
{
    return m_sync->setCurrentView(view);
}

void CoverPanes::setCollectibleTest(std::function<bool(const QModelIndex&)> test)
{
    m_isCollectible = std::move(test);
}

// Without a role the refresh returns early and the bar keeps the letters it had.
void CoverPanes::setFirstLetterRole(std::optional<int> role)
{
    m_firstLetterRole = role;
    refreshFirstLetters();
}

// The items are indexes of the list's model, not of the flat one. No value is a different answer
// from an empty list: it is given for the list view and whenever selectedCoverRows() gives none.
std::optional<QModelIndexList> CoverPanes::selectedCoverItems() const
{
    QList<int> rows;
    switch (currentView()) {
    case ItemView::List:
        return std::nullopt;
    case ItemView::Thumbnails:
        rows = m_thumbnails->selectedRows();
        break;
    case ItemView::CoverFlow:
        if (m_coverFlow->currentIndex() >= 0)
            rows = {m_coverFlow->currentIndex()};
        break;
    case ItemView::Shelf:
        rows = m_shelf->selectedRows();
        break;
    }
    const auto covered = ItemViewsSync::selectedCoverRows(rows, m_flat.rowCount());
    if (!covered)
        return std::nullopt;
    QModelIndexList items;
    for (const int row : *covered)
        items.append(m_flat.sourceIndex(row));
    return items;
}

void CoverPanes::itemsChanged()
{
    // Hidden cover views catch up when next shown; a shown one takes the list's selection now,
    // as its own went with the old rows.
    m_sync->markCoversForReload();
    if (currentView() != ItemView::List)
        m_sync->setCurrentView(currentView());
    refreshFirstLetters();
}

void CoverPanes::refreshFirstLetters()
{
    // While a letter is chosen the items on offer are only that letter's: the bar keeps offering
    // the letters it had, so the user can move to another.
    if (!m_firstLetterRole || m_alphabetBar->selection() != 0)
        return;
    QStringList texts;
    texts.reserve(m_flat.rowCount());
    // One text per row goes to the bar, in row order, with repeats and empty ones included.
    for (int row = 0; row < m_flat.rowCount(); ++row)
        texts.append(m_flat.index(row).data(*m_firstLetterRole).toString());
    m_alphabetBar->setFirstLetters(texts);
}

// Gives flat rows in the order of the selection's ranges, which need not be sorted. Rows for which
// flatRow() gives a negative number are left out.
QList<int> CoverPanes::listSelection() const
{
    // Read from the ranges, one index per row: the selected indexes would be one per cell.
    QList<int> rows;
    const QAbstractItemModel* model = m_listSelection.model();
    if (!model)
        return rows;
    for (const QItemSelectionRange& range : m_listSelection.selection()) {
        if (!range.isValid())
            continue;
        const QModelIndex parent = range.parent();
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int flat = m_flat.flatRow(model->index(row, 0, parent));
            if (flat >= 0)
                rows.append(flat);
        }
    }
    return rows;
}

// Builds runs in one pass: an index directly below runEnd under the same parent stretches the run,
// another one closes it and starts the next. Source rows 0, 1, 2 and 5 of one parent become the
// ranges 0 to 2 and 5 to 5. Flat neighbours with different parents are kept apart, as a range
// cannot span two levels.
void CoverPanes::selectListRows(const QList<int>& rows)
{
    // Neighbouring rows of one level go in one range: the selection model's cost grows with
    // its ranges.
    QItemSelection selection;
    QModelIndex last;
    QModelIndex runStart;
    QModelIndex runEnd;
    const auto closeRun = [&] {
        if (runStart.isValid())
            selection.append(QItemSelectionRange(runStart, runEnd));
    };
    for (const int row : rows) {
        const QModelIndex index = m_flat.sourceIndex(row);
        if (!index.isValid())
            continue;
        last = index;
        if (runEnd.isValid() && index.parent() == runEnd.parent() &&
            index.row() == runEnd.row() + 1) {
            runEnd = index;
            continue;
        }
        closeRun();
        runStart = runEnd = index;
    }
    // The last run has no follower to close it. With no valid rows nothing is added, and the empty
    // selection clears the list.
    closeRun();
    m_listSelection.select(selection,
                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The list scrolls to its current row.
    if (last.isValid())
        m_listSelection.setCurrentIndex(last, QItemSelectionModel::NoUpdate);
}

void CoverPanes::selectThumbnails(const QList<int>& rows)
{
    m_thumbnails->selectRows(rows, true);
}

// Unlike selectRows(), this reports back: a new row makes the cover flow emit currentIndexChanged,
// so the sync is called again before this returns. A row outside the model or already current
// changes nothing.
void CoverPanes::selectCoverFlow(int row)
{
    m_coverFlow->setCurrentIndex(row);
}

void CoverPanes::selectShelf(const QList<int>& rows)
{
    m_shelf->selectRows(rows, true);
}

void CoverPanes::reloadCovers()
{
    // The views follow the flat rows themselves; the shelf, which the sync leaves alone here,
    // takes the list's selection with the others.
    m_shelf->selectRows(listSelection(), true);
}

// Without a test, every row counts as collectible.
bool CoverPanes::isCollectible(int row) const
{
    return !m_isCollectible || m_isCollectible(m_flat.sourceIndex(row));
}

// A row that no longer leads to a valid item asks for nothing, as a delayed request may come after
// the rows have changed.
void CoverPanes::showDetails(int row)
{
    const QModelIndex item = m_flat.sourceIndex(row);
    if (item.isValid())
        emit detailsRequested(item);
}

void CoverPanes::setDetailTab(int tab)
{
    emit detailTabRequested(tab);
}

} // namespace cv

#include "moc_CoverPanes.cpp"
