#include "mainwindow/widgets/list/ItemListView.h"

#include "folders/CBFolder.h"
#include "mainwindow/editing/EditInListCommit.h"
#include "mainwindow/list/ItemListController.h"
#include "mainwindow/list/ItemListModel.h"
#include "mainwindow/widgets/MainCellDelegate.h"
#include "mainwindow/widgets/PaddedTextDelegate.h"
#include "mainwindow/widgets/RatingDelegate.h"
#include "mainwindow/widgets/list/ListIcons.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace cv::mainwindow
{

ItemListView::ItemListView(ItemListController& controller, QWidget* parent)
    : QTreeView(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("listTableView"));
    // One row height for every row: the view measures the first row only, so a long list
    // computes the rows it shows and no others. Set before the model, whose
    // rows would otherwise all be measured by the first layout.
    setUniformRowHeights(true);
    setModel(&controller.model());
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A double click opens the edit window, never an editor in the cell nor a folder row.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* header = this->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(controller.sortedColumn(), controller.sortOrder());
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);

    connect(header, &QHeaderView::sectionClicked, this,
            [this](int logical) { m_controller.headerClicked(logical, QString()); });
    connect(&controller, &ItemListController::sortIndicatorChanged, this,
            [header](int column, Qt::SortOrder order) { header->setSortIndicator(column, order); });
    connect(header, &QHeaderView::sectionMoved, this, &ItemListView::sectionMoved);
    m_resizeSave.setSingleShot(true);
    m_resizeSave.setInterval(kResizeSaveDelayMs);
    connect(&m_resizeSave, &QTimer::timeout, this, &ItemListView::saveWidths);
    connect(header, &QHeaderView::sectionResized, this, [this](int logical) {
        if (m_applying)
            return;
        // A column the user sized keeps that width whatever rows arrive.
        const std::vector<ListColumn>& columns = m_controller.model().columns();
        if (logical >= 0 && logical < int(columns.size()))
            m_sizedByUser.insert(columns[size_t(logical)].key);
        m_resizeSave.start();
    });
    m_fitTimer.setSingleShot(true);
    m_fitTimer.setInterval(0);
    connect(&m_fitTimer, &QTimer::timeout, this,
            [this] { fitColumns(std::exchange(m_pendingFit, Fit::GrowOnly)); });
    const QAbstractItemModel* rows = &controller.model();
    connect(rows, &QAbstractItemModel::modelReset, this, &ItemListView::applyColumns);
    // Rows that arrive, change, move or scroll into view may need wider columns.
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { scheduleFit(Fit::GrowOnly); });
    connect(rows, &QAbstractItemModel::dataChanged, this, [this] { scheduleFit(Fit::GrowOnly); });
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this] { scheduleFit(Fit::GrowOnly); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { scheduleFit(Fit::GrowOnly); });
    connect(this, &QTreeView::expanded, this, [this] { scheduleFit(Fit::GrowOnly); });
    connect(&controller.model(), &QAbstractItemModel::modelReset, this,
            &ItemListView::updateRootDecoration);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The click report acts on the list's own rows, never on the rows inside a folder.
        if (!index.parent().isValid())
            emit rowClicked(index.row());
    });
    applyColumns();
    updateRootDecoration();
}

int ItemListView::uniformRowHeight() const
{
    const QModelIndex first = model()->index(0, 0);
    return first.isValid() ? rowHeight(first) : fontMetrics().height() + 6;
}

void ItemListView::updateRootDecoration()
{
    // Only folder rows open: a list of items needs no room for the branch arrows.
    const ItemListModel& model = m_controller.model();
    setRootIsDecorated(model.rowCount() > 0 &&
                       dynamic_cast<const CBFolder*>(model.objectAt(0)) != nullptr);
}

void ItemListView::keyPressEvent(QKeyEvent* event)
{
    const CBTableView::KeyAction action =
        CBTableView::keyAction(CBTableView::keyContext(*this, m_host, m_editingListMode),
                               event->key(), event->modifiers());
    if (action == CBTableView::KeyAction::PassOn) {
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
    CBTableView::perform(*this, m_host, action);
}

bool ItemListView::focusNextPrevChild(bool next)
{
    // In edit-in-list mode Tab cancels the open popup, as Escape does; otherwise it moves on.
    const CBTableView::KeyAction action =
        m_editingListMode != 0
            ? CBTableView::keyAction(CBTableView::keyContext(*this, m_host, m_editingListMode),
                                     next ? Qt::Key_Tab : Qt::Key_Backtab, Qt::NoModifier)
            : CBTableView::KeyAction::PassOn;
    if (action != CBTableView::KeyAction::CancelEditing)
        return QTreeView::focusNextPrevChild(next);
    CBTableView::perform(*this, m_host, action);
    return true;
}

bool ItemListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse) {
        // A right click inside a multiple selection acts on all of it; elsewhere on its row.
        const QModelIndex index = indexAt(static_cast<QContextMenuEvent*>(event)->pos());
        if (index.isValid() && !selectionModel()->isRowSelected(index.row(), index.parent()))
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    }
    return QTreeView::viewportEvent(event);
}

void ItemListView::changeEvent(QEvent* event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        scheduleFit(Fit::Whole);
}

void ItemListView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    scheduleFit(Fit::GrowOnly);
}

void ItemListView::applyColumns()
{
    m_applying = true;
    const std::vector<ListColumn>& columns = m_controller.model().columns();
    QHeaderView* header = this->header();
    QStringList keys;
    for (const ListColumn& column : columns)
        keys.push_back(column.key);
    // Another folder resets the rows, not the columns: widths the user gave stay.
    const bool columnsChanged = keys != m_laidOutKeys;
    if (columnsChanged) {
        m_sizedByUser.clear();
        for (const ListColumn& column : columns)
            if (!column.fixedWidth() && column.width > 0)
                m_sizedByUser.insert(column.key);
    }
    const QList<QAbstractItemDelegate*> old = std::exchange(m_ownDelegates, {});
    for (int i = int(columns.size()); i < old.size(); ++i)
        setItemDelegateForColumn(i, nullptr);
    for (int i = 0; i < int(columns.size()); ++i) {
        const ListColumn& column = columns[size_t(i)];
        // The columns are the model's order: a section moved by hand goes back in place.
        if (header->visualIndex(i) != i)
            header->moveSection(header->visualIndex(i), i);
        // The list's own delegates stay while the edit delegate stands in for them: they
        // still draw the cells the mode leaves alone.
        m_ownDelegates.push_back(makeDelegate(column));
        header->setSectionResizeMode(i, column.fixedWidth() ? QHeaderView::Fixed
                                                            : QHeaderView::Interactive);
        if (!columnsChanged)
            continue;
        if (column.fixedWidth())
            header->resizeSection(i, int(column.row.minWidth));
        else if (m_sizedByUser.contains(column.key))
            header->resizeSection(i, int(column.width));
    }
    m_laidOutKeys = keys;
    applyEditDelegates();
    qDeleteAll(old);
    m_applying = false;
    // New columns or other rows altogether: every column the user did not size fits them now.
    m_fitTimer.stop();
    m_pendingFit = Fit::GrowOnly;
    fitColumns(Fit::Whole);
}

bool ItemListView::isSizedByUser(int section) const
{
    const std::vector<ListColumn>& columns = m_controller.model().columns();
    return section >= 0 && section < int(columns.size()) &&
           m_sizedByUser.contains(columns[size_t(section)].key);
}

void ItemListView::scheduleFit(Fit fit)
{
    if (fit == Fit::Whole)
        m_pendingFit = Fit::Whole;
    m_fitTimer.start();
}

void ItemListView::fitColumns(Fit fit)
{
    const std::vector<ListColumn>& columns = m_controller.model().columns();
    QHeaderView* header = this->header();
    const bool wasApplying = std::exchange(m_applying, true);
    for (int i = 0; i < int(columns.size()) && i < header->count(); ++i) {
        if (columns[size_t(i)].fixedWidth() || isSizedByUser(i))
            continue;
        const int width = fittedWidth(i);
        // Rows that arrive or scroll into view only widen a column, so that it does not jump
        // under the pointer; a new text size or other rows fit it whole.
        if (fit == Fit::Whole ? width != header->sectionSize(i) : width > header->sectionSize(i))
            header->resizeSection(i, width);
    }
    m_applying = wasApplying;
}

QModelIndexList ItemListView::sampledRows() const
{
    QModelIndexList rows;
    const QAbstractItemModel* model = this->model();
    // The rows in view, from the top of the list's visible part down.
    QModelIndex row = model->rowCount() > 0 ? indexAt(QPoint(0, 0)) : QModelIndex();
    const int bottom = viewport()->height();
    while (row.isValid() && rows.size() < kFitSampleRows && visualRect(row).top() < bottom) {
        rows.append(row);
        row = indexBelow(row);
    }
    // A list not laid out yet, or shorter than a few rows, measures its first rows as well.
    const int wanted = std::min(kFitMinimumRows, model->rowCount());
    for (int first = 0; rows.size() < wanted && first < model->rowCount(); ++first) {
        const QModelIndex index = model->index(first, 0);
        if (!rows.contains(index))
            rows.append(index);
    }
    return rows;
}

int ItemListView::fittedWidth(int section) const
{
    // Room for the cell's padding and, in the header, the sort indicator.
    constexpr int kCellPadding = 16;
    constexpr int kHeaderPadding = 28;
    constexpr int kMainCellIcons = 48;
    constexpr int kMinimumWidth = 40;
    constexpr int kMinimumFirstWidth = 100;
    constexpr int kMaximumWidth = 400;
    const std::vector<ListColumn>& columns = m_controller.model().columns();
    if (section < 0 || section >= int(columns.size()))
        return kMinimumWidth;
    const ListColumn& column = columns[size_t(section)];
    const QAbstractItemModel* model = this->model();
    const QString title = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    int width = header()->fontMetrics().horizontalAdvance(title) + kHeaderPadding;
    const QFontMetrics metrics = fontMetrics();
    const int extra = kCellPadding + (column.cell == ListColumn::Cell::Main ? kMainCellIcons : 0);
    for (const QModelIndex& row : sampledRows()) {
        // Rows inside an opened folder row are indented by their level.
        int indent = 0;
        if (section == 0)
            for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent())
                indent += indentation();
        const QString text = row.siblingAtColumn(section).data(Qt::DisplayRole).toString();
        width = std::max(width, indent + metrics.horizontalAdvance(text) + extra);
        if (width >= kMaximumWidth)
            break;
    }
    // The first column, which names the row, is never narrower than 100 points.
    const int lowest = std::max(column.row.minWidth > 0 ? int(column.row.minWidth) : kMinimumWidth,
                                section == 0 ? kMinimumFirstWidth : 0);
    const int highest =
        column.row.maxWidth > 0 ? std::max(lowest, int(column.row.maxWidth)) : kMaximumWidth;
    return std::clamp(width, lowest, highest);
}

void ItemListView::applyEditDelegates()
{
    const std::vector<ListColumn>& columns = m_controller.model().columns();
    std::vector<bool> editable;
    editable.reserve(columns.size());
    for (int i = 0; i < int(columns.size()); ++i) {
        editable.push_back(editsInPlace(columns[size_t(i)]));
        setItemDelegateForColumn(i,
                                 editable.back() ? m_editDelegate.data() : m_ownDelegates.value(i));
    }
    m_controller.model().setEditableColumns(std::move(editable));
}

QAbstractItemDelegate* ItemListView::listDelegate(int section) const
{
    return m_ownDelegates.value(section);
}

QAbstractItemDelegate* ItemListView::makeDelegate(const ListColumn& column)
{
    switch (column.cell) {
    case ListColumn::Cell::Main:
        return new MainCellDelegate(listIconLookup(), this);
    case ListColumn::Cell::Rating: {
        auto* rating = new RatingDelegate(this);
        rating->useGate(*this, m_gate);
        return rating;
    }
    default:
        return new PaddedTextDelegate(this);
    }
}

bool ItemListView::editsInPlace(const ListColumn& column) const
{
    return m_editingListMode != 0 && m_editDelegate &&
           EditInListCommit::gate(true, column.row, column.header) != GateAnswer::Refuse;
}

void ItemListView::setEditingListMode(int mode)
{
    if (mode == m_editingListMode)
        return;
    m_editingListMode = mode;
    // A double click or a click on a selected cell edits it; outside the mode a double click
    // opens the edit window instead.
    setEditTriggers(mode != 0
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                              QAbstractItemView::EditKeyPressed
                        : QAbstractItemView::NoEditTriggers);
    applyEditDelegates();
    viewport()->update();
}

QStringList ItemListView::visualKeys() const
{
    const std::vector<ListColumn>& columns = m_controller.model().columns();
    QStringList keys;
    const QHeaderView* header = this->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < int(columns.size()))
            keys.push_back(columns[size_t(logical)].key);
    }
    return keys;
}

void ItemListView::sectionMoved(int, int oldVisual, int newVisual)
{
    if (m_applying)
        return;
    QStringList before = visualKeys();
    before.move(newVisual, oldVisual);
    if (!m_controller.canMoveColumn(before, oldVisual, newVisual)) {
        m_applying = true;
        header()->moveSection(newVisual, oldVisual);
        m_applying = false;
        return;
    }
    const QStringList keys = visualKeys();
    // The header is inside its own move: the columns are rebuilt once it has finished.
    QMetaObject::invokeMethod(
        this, [this, keys] { m_controller.columnsMoved(keys, m_countersShown); },
        Qt::QueuedConnection);
}

void ItemListView::saveWidths()
{
    // Only the user's own widths are stored: a fitted width stored with them would keep its
    // column from following its texts ever after.
    const std::vector<ListColumn>& columns = m_controller.model().columns();
    QList<CBTableColumnSet::TableViewColumn> widths;
    for (int i = 0; i < int(columns.size()); ++i)
        if (isSizedByUser(i))
            widths.push_back({columns[size_t(i)].key, double(columnWidth(i))});
    m_controller.columnsResized(widths);
}

} // namespace cv::mainwindow

#include "moc_ItemListView.cpp"
