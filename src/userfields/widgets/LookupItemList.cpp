/*
 * Builds the pick-list dialog and keeps its widgets in step with a controller that holds the
 * lists, values and selection. Clicks, drops, searches and menu choices go out as controller
 * calls, and the controller's signals come back to refill the tables, labels, buttons and merge
 * menus. The selection travels both ways, so a flag stops the view from reporting a selection it
 * is just copying. Edit panels are made by name when first opened and reused afterwards. Widgets
 * must be built before the first fill, because the fill methods use them unchecked.
 */
#include "userfields/widgets/LookupItemList.h"

#include "userfields/LookupItemListController.h"
#include "userfields/widgets/PickListPanel.h"
#include "userfields/widgets/StepProgressDialog.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace cv::userfields
{
namespace
{

// A table of lists that takes rows dragged from the other table only; the controller moves the
// keys and the window fills both tables again.
class FieldsTable final : public QListWidget
{
public:
    using MoveFrom = std::function<void(QListWidget* source, const QList<int>& rows)>;

    // The callback gets the source table and the dragged row numbers; this class itself changes
    // neither table's contents.
    FieldsTable(MoveFrom move, QWidget* parent)
        : QListWidget(parent)
        , m_move(std::move(move))
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setIconSize(QSize(14, 14));
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // The source is null when the drag comes from another application, and it equals this
        // table for a drag within it; both are refused, so rows can't be reordered by dragging.
        if (event->source() && event->source() != this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->source() && event->source() != this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        // The enter and move handlers accept a drag from another widget of this application, so
        // the cast here narrows it to list widgets. A null source also gives null and is ignored.
        auto* source = qobject_cast<QListWidget*>(event->source());
        if (!source || source == this) {
            event->ignore();
            return;
        }
        // Row numbers are copied out before the callback runs, because a refill of the source
        // table deletes its items and changes its selection.
        QList<int> rows;
        for (const QModelIndex& index : source->selectionModel()->selectedRows())
            rows.append(index.row());
        // The tables are filled again from the controller; Qt must not move items itself.
        event->setDropAction(Qt::IgnoreAction);
        // accept() keeps the action set just above. acceptProposedAction() would put the proposed
        // move back, and the source view would then remove the dragged rows itself.
        event->accept();
        m_move(source, rows);
    }

private:
    MoveFrom m_move;
};

} // namespace

// The controller is held by reference and must outlive the window, whose destructor still calls
// it.
LookupItemList::LookupItemList(LookupItemListController& controller, UrlOpener* urlOpener,
                               QWidget* parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_urlOpener(urlOpener)
{
    setObjectName(QStringLiteral("LookupItemList"));
    setWindowTitle(tr("Edit Pick Lists"));
    // Deleting or merging a value thousands of items use takes seconds.
    m_controller.setProgress(stepProgressDialog(*this, QStringLiteral("pickListProgress"),
                                                tr("Edit Pick Lists"),
                                                tr("Updating the items that use the values...")));
    resize(900, 560);
    auto* splitter = new QSplitter(this);
    auto* left = new QWidget(splitter);
    auto* right = new QWidget(splitter);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Index 1 is the values side, which takes the extra width when the window grows.
    splitter->setStretchFactor(1, 3);

    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // Creates m_mainFields and m_otherFields, which are null until now; the layout calls below
    // need them. They share the spare height 1 to 2, so 300 spare pixels split into about 100 and
    // 200.
    buildLists();
    leftLayout->addWidget(new QLabel(tr("Favourites"), left));
    leftLayout->addWidget(m_mainFields, 1);
    leftLayout->addWidget(new QLabel(tr("Other Lists"), left));
    leftLayout->addWidget(m_otherFields, 2);

    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // Creates the title, search field, table, count and buttons, including the OK button that goes
    // into the bottom row further down.
    buildValues();
    auto* header = new QHBoxLayout;
    header->addWidget(m_title, 1);
    header->addWidget(m_search);
    rightLayout->addWidget(m_listLabel);
    rightLayout->addLayout(header);
    rightLayout->addWidget(m_values, 1);
    auto* buttons = new QHBoxLayout;
    for (QWidget* button :
         std::initializer_list<QWidget*>{m_add, m_edit, m_delete, m_merge, m_editList})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(m_count);
    rightLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    auto* bottom = new QHBoxLayout;
    m_options = new QPushButton(tr("Options..."), this);
    m_options->setObjectName(QStringLiteral("optionsButton"));
    m_options->setAutoDefault(false);
    // Stays hidden until setOptionsHandler() is given a handler that can be called.
    m_options->hide();
    connect(m_options, &QPushButton::clicked, this, [this] {
        if (m_optionsHandler)
            m_optionsHandler();
    });
    bottom->addWidget(m_options);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    layout->addLayout(bottom);
    // Has to come before the first showList(), since that reaches fillMergeMenus(), which uses
    // m_mergeToMenu without a null check.
    buildTableMenu();

    connect(&m_controller, &LookupItemListController::listsChanged, this,
            &LookupItemList::fillLists);
    connect(&m_controller, &LookupItemListController::shownListChanged, this,
            &LookupItemList::showList);
    connect(&m_controller, &LookupItemListController::selectionChangedHere, this,
            &LookupItemList::mirrorSelection);
    connect(&m_controller, &LookupItemListController::mergeControlsChanged, this,
            &LookupItemList::refreshButtons);
    connect(&m_controller, &LookupItemListController::panelOpened, this,
            &LookupItemList::openPanel);
    connect(&m_controller, &LookupItemListController::panelClosed, this,
            &LookupItemList::closePanel);
    // setChecked() emits toggled only if the state changes. After a click the button already has
    // the new state, so nothing more is sent; when the mode changed by another way,
    // toggleEditListMode() is called once more with the value just announced.
    connect(&m_controller, &LookupItemListController::editListModeChanged, this, [this](bool on) {
        m_editList->setChecked(on);
        m_editList->setText(on ? tr("Editing...") : tr("Edit in List"));
        m_values->setEditTriggers(on ? QAbstractItemView::DoubleClicked |
                                           QAbstractItemView::EditKeyPressed
                                     : QAbstractItemView::NoEditTriggers);
        refreshButtons();
    });
    // Signals sent before the connections above were made are lost, so the current state is read
    // once here.
    fillLists();
    showList();
}

LookupItemList::~LookupItemList()
{
    // The progress callback was made from this window, so the controller must drop it before the
    // window is gone.
    m_controller.setProgress({});
}

void LookupItemList::buildLists()
{
    // One callback serves both tables. It compares the source with m_mainFields when a drop
    // happens, not now, so it doesn't matter that the member is still null here. True means the
    // rows leave the favourites.
    const auto move = [this](QListWidget* source, const QList<int>& rows) {
        m_controller.moveLists(source == m_mainFields, rows);
    };
    m_mainFields = new FieldsTable(move, this);
    m_mainFields->setObjectName(QStringLiteral("mainFieldsTable"));
    m_otherFields = new FieldsTable(move, this);
    m_otherFields->setObjectName(QStringLiteral("otherFieldsTable"));
    for (QListWidget* table : {m_mainFields, m_otherFields}) {
        // itemClicked comes from the user's mouse, so the setSelected() calls in fillLists() don't
        // choose a list again.
        connect(table, &QListWidget::itemClicked, this, [this, table](QListWidgetItem* item) {
            // Choosing a list in one table clears the other's choice.
            (table == m_mainFields ? m_otherFields : m_mainFields)->clearSelection();
            m_controller.selectFieldFromKey(item->data(Qt::UserRole).toString());
            // The refill deletes the clicked item, so nothing may use it after this call. It also
            // moves the check icon to the list that is now the last one.
            fillLists();
        });
    }
}

// Creates and connects the widgets of the right side but leaves their placing to the constructor.
void LookupItemList::buildValues()
{
    m_listLabel = new QLabel(this);
    m_listLabel->setObjectName(QStringLiteral("listLabel"));
    QFont bold = m_listLabel->font();
    bold.setBold(true);
    m_listLabel->setFont(bold);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleTextField"));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    // textChanged also fires for the clear button and for text set by code, so the controller's
    // search string follows the field in those cases too.
    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_controller.setCurrentSearchString(text); });

    m_values = new QTableView(this);
    m_values->setObjectName(QStringLiteral("mainTableView"));
    // setModel() gives the view a new selection model, so it must come before the connection to
    // selectionModel() below; otherwise that connection would not see the table's selection.
    m_values->setModel(&m_controller.table());
    m_values->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_values->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_values->verticalHeader()->hide();
    m_values->verticalHeader()->setDefaultSectionSize(20);
    m_values->horizontalHeader()->setSectionsClickable(true);
    m_values->horizontalHeader()->setMinimumSectionSize(15);
    m_values->setContextMenuPolicy(Qt::CustomContextMenu);
    m_values->setIconSize(QSize(14, 14));
    connect(m_values->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LookupItemList::reportSelection);
    connect(m_values, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { m_controller.doubleClickedRow(index.row()); });
    connect(m_values->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Columns without a key can't be sorted by, so a click on their header does nothing.
        const QString key = m_controller.table().keyOfColumn(column);
        if (key.isEmpty())
            return;
        // A click on a new column sorts it ascending; a click on the current sort column turns its
        // order round. With the sort on a key ascending, the first test is false and so is the
        // second, giving descending; the next click gives ascending again.
        const bool ascending =
            m_controller.table().sortKey() != key || !m_controller.table().sortAscending();
        m_controller.table().setSort(key, ascending);
        // Sorting can move values to other rows, so the highlighted rows are worked out again from
        // the controller's selected proxies.
        mirrorSelection();
    });
    connect(m_values, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // For a scrolling view the signal's position is relative to the viewport, not to the
        // widget with its header, so the viewport has to do the mapping.
        m_tableMenu->popup(m_values->viewport()->mapToGlobal(at));
    });

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("totalItemTextField"));
    m_add = new QPushButton(tr("Add"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_edit = new QPushButton(tr("Edit"), this);
    m_edit->setObjectName(QStringLiteral("editButton"));
    m_delete = new QPushButton(tr("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    m_merge = new QToolButton(this);
    m_merge->setObjectName(QStringLiteral("mergeButton"));
    m_merge->setText(tr("Merge"));
    // The button has no action of its own; a press opens the menu that fillMergeMenus() fills.
    m_merge->setPopupMode(QToolButton::InstantPopup);
    m_merge->setMenu(new QMenu(m_merge));
    m_editList = new QPushButton(tr("Edit in List"), this);
    m_editList->setObjectName(QStringLiteral("editListButton"));
    m_editList->setCheckable(true);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setAutoDefault(false);
    // In a dialog push buttons are auto-default unless told otherwise, and Return typed in the
    // search field could then press one of them.
    for (QPushButton* button : {m_add, m_edit, m_delete, m_editList})
        button->setAutoDefault(false);
    connect(m_add, &QPushButton::clicked, this, [this] { m_controller.addLookupItemClicked(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { m_controller.editLookupItemClicked(); });
    connect(m_delete, &QPushButton::clicked, this,
            [this] { m_controller.removeLookupItemClicked(); });
    connect(m_editList, &QPushButton::toggled, this,
            [this](bool on) { m_controller.toggleEditListMode(on); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        // The controller hears of OK while the window is still open; accept() then leads to
        // done(), which calls the controller's close().
        m_controller.mainOKButtonClicked();
        accept();
    });
}

void LookupItemList::buildTableMenu()
{
    m_tableMenu = new QMenu(this);
    m_tableMenu->setObjectName(QStringLiteral("tableMenu"));
    struct Item {
        QString title;
        QString action;
        std::function<void()> run;
    };
    // The action string becomes the object name, and that is also what validateMenuItem() is asked
    // about when the menu opens. Changing a string here therefore means changing it in the
    // controller.
    const std::vector<Item> items = {
        {tr("Add"), QStringLiteral("tableMenuAddItem:"),
         [this] { m_controller.addLookupItemClicked(); }},
        {tr("Edit"), QStringLiteral("tableMenuEditItem:"),
         [this] { m_controller.editLookupItemClicked(); }},
        {tr("Remove"), QStringLiteral("tableMenuRemoveItems:"),
         [this] { m_controller.removeLookupItemClicked(); }},
        {tr("Select Unused"), QStringLiteral("tableMenuSelectUnused:"),
         [this] { m_controller.tableMenuSelectUnused(); }},
        {tr("Generate Display Names"), QStringLiteral("tableMenuGenerateDisplayNames:"),
         [this] { m_controller.tableMenuGenerateDisplayNames(); }},
        {tr("Generate from Display Names"), QStringLiteral("tableMenuGenerateFromDisplayNames:"),
         [this] { m_controller.tableMenuGenerateFromDisplayNames(); }},
        {tr("Merge to Most Used"), QStringLiteral("doMergeToMostUsed:"),
         [this] { m_controller.doMergeToMostUsed(); }},
    };
    for (const Item& item : items) {
        QAction* action = m_tableMenu->addAction(item.title);
        action->setObjectName(item.action);
        // The connection keeps its own copy of the function, so the local vector may end with this
        // method.
        connect(action, &QAction::triggered, this, item.run);
    }
    m_mergeToMenu = m_tableMenu->addMenu(tr("Merge to"));
    m_mergeToMenu->setObjectName(QStringLiteral("mergeToMenu"));
    connect(m_tableMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : m_tableMenu->actions()) {
            // The entry of the "Merge to" submenu has no object name, as the name was given to the
            // menu and not to its action. It is skipped here and set separately below.
            if (!action->objectName().isEmpty())
                action->setEnabled(m_controller.validateMenuItem(action->objectName()));
        }
        m_mergeToMenu->menuAction()->setEnabled(m_controller.isMergeEnabled());
    });
}

// Rebuilds both tables from the controller's keys and marks the last chosen list with an icon and
// the selection.
void LookupItemList::fillLists()
{
    const QString last = m_controller.lastList();
    const QIcon selected = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (QListWidget* table : {m_mainFields, m_otherFields}) {
        const QStringList& keys =
            table == m_mainFields ? m_controller.mainFields() : m_controller.otherFields();
        // Keeps the table's own signals quiet while it is cleared and filled, so listeners don't
        // see the states in between.
        const QSignalBlocker block(table);
        table->clear();
        for (const QString& key : keys) {
            auto* item = new QListWidgetItem(m_controller.listName(key), table);
            // The item shows the list's name, while the key is stored beside it; the click handler
            // reads the key back from this role.
            item->setData(Qt::UserRole, key);
            item->setIcon(key == last ? selected : QIcon());
            if (key == last)
                item->setSelected(true);
        }
    }
}

void LookupItemList::showList()
{
    m_listLabel->setText(m_controller.listLabel());
    m_title->setText(m_controller.title());
    m_count->setText(m_controller.countText());
    // Widths are applied only when the column titles differ from those last seen. This method runs
    // after each mirrored selection too, and without the test it would undo widths the user has
    // just dragged.
    if (m_controller.table().titles() != m_appliedTitles)
        applyColumnWidths();
    refreshButtons();
}

void LookupItemList::applyColumnWidths()
{
    m_appliedTitles = m_controller.table().titles();
    QHeaderView* header = m_values->horizontalHeader();
    // The icon column keeps its width; the others start where the user left them.
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Column 0 gets a fixed start width, so the loop for stored widths begins at 1.
    header->resizeSection(0, 22);
    // A column without a stored width gets 110 pixels, and a stored width below 40 is raised to
    // 40: 25 becomes 40, while 180 stays 180.
    for (int column = 1; column < m_controller.table().columnCount(); ++column)
        header->resizeSection(column,
                              std::max(40, m_controller.storedColumnWidth(column).value_or(110)));
}

void LookupItemList::mirrorSelection()
{
    // select() emits selectionChanged at once, which calls reportSelection(). The flag makes that
    // call return, so the controller's selection isn't written back from the view halfway through.
    m_mirroring = true;
    QItemSelection selection;
    const PickListTableModel& table = m_controller.table();
    for (CBProxyLookupListItem* proxy : m_controller.selection()) {
        const int row = table.rowOf(proxy);
        // Proxies that have no row in the table now are left out of the highlight but stay in the
        // controller's selection. The range spans all columns, because selectedRows() returns only
        // rows selected in full.
        if (row >= 0)
            selection.select(table.index(row, 0), table.index(row, table.columnCount() - 1));
    }
    m_values->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!m_controller.selection().empty()) {
        // The last entry is the value chosen last, by the order reportSelection() keeps, so that
        // is the one brought into view.
        const int row = table.rowOf(m_controller.selection().back());
        if (row >= 0)
            m_values->scrollTo(table.index(row, 1));
    }
    m_mirroring = false;
    showList();
}

void LookupItemList::reportSelection()
{
    if (m_mirroring)
        return;
    std::vector<CBProxyLookupListItem*> selection;
    // Rows already selected keep their place; new ones follow, so the last chosen comes last.
    const QModelIndexList rows = m_values->selectionModel()->selectedRows();
    // With B, A held by the controller and rows A, B, C selected in the view, this loop yields B,
    // A and the next one adds C, giving B, A, C. Values no longer selected find no row and drop
    // out.
    for (CBProxyLookupListItem* proxy : m_controller.selection()) {
        for (const QModelIndex& index : rows) {
            if (m_controller.table().proxyAt(index.row()) == proxy)
                selection.push_back(proxy);
        }
    }
    for (const QModelIndex& index : rows) {
        CBProxyLookupListItem* proxy = m_controller.table().proxyAt(index.row());
        // Rows without a proxy and values already taken over by the first loop are passed by, so
        // no value appears twice.
        if (proxy && std::find(selection.begin(), selection.end(), proxy) == selection.end())
            selection.push_back(proxy);
    }
    m_controller.setSelection(std::move(selection));
    refreshButtons();
}

void LookupItemList::refreshButtons()
{
    const bool listMode = m_controller.editingListMode();
    m_edit->setEnabled(m_controller.isEditEnabled() && !listMode);
    m_delete->setEnabled(!m_controller.selection().empty());
    // Adding needs a current row with metadata and is off during editing in the list, as is Edit.
    // Delete depends on the selection alone and stays usable in that mode.
    m_add->setEnabled(!listMode && !CBEditLookupMetadataIsNull(m_controller.currentRow()));
    fillMergeMenus();
}

void LookupItemList::fillMergeMenus()
{
    const bool enabled = m_controller.isMergeEnabled();
    m_merge->setEnabled(enabled);
    m_mergeToMenu->menuAction()->setEnabled(enabled);
    QMenu* pullDown = m_merge->menu();
    // clear() deletes the actions the menu owns, and their connections go with them. Both menus
    // are emptied even when merging is off, so no old targets remain.
    pullDown->clear();
    m_mergeToMenu->clear();
    if (!enabled)
        return;
    const QStringList titles = m_controller.mergeTitles();
    for (int i = 0; i < titles.size(); ++i) {
        for (QMenu* menu : {pullDown, m_mergeToMenu}) {
            QAction* action = menu->addAction(titles.at(i));
            // The position in mergeTitles() is what doMerge() receives, so equal titles still lead
            // to different targets. The menus must be refilled whenever those titles change, or an
            // index would point to another one.
            connect(action, &QAction::triggered, this, [this, i] { m_controller.doMerge(i); });
        }
    }
}

void LookupItemList::openPanel(const QString& name)
{
    if (name.isEmpty())
        return;
    // Looking up a new name inserts a null pointer, and the reference lets the new panel be stored
    // straight into that slot. No other name may be inserted while the reference is in use, since
    // the hash could move its entries.
    PickListPanel*& panel = m_panels[name];
    if (!panel)
        panel = new PickListPanel(name, m_controller, m_urlOpener, this);
    // hide() doesn't pass through the panel's reject(), so switching panels doesn't cancel the
    // edit in the controller.
    if (m_shownPanel && m_shownPanel != panel)
        m_shownPanel->hide();
    m_shownPanel = panel;
    // A reused panel may show values from its last use, so it is filled again before it appears.
    // open() returns at once; the result comes through the controller.
    panel->refresh();
    panel->open();
}

void LookupItemList::closePanel()
{
    if (m_shownPanel)
        m_shownPanel->hide();
    // The panel is only hidden and stays in m_panels for its next use; the window owns it as
    // parent.
    m_shownPanel = nullptr;
}

QList<int> LookupItemList::columnWidths() const
{
    // Column 0 is included, so a position in the list equals the column number.
    QList<int> widths;
    const QHeaderView* header = m_values->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        widths.append(header->sectionSize(column));
    return widths;
}

void LookupItemList::setOptionsHandler(std::function<void()> handler)
{
    m_optionsHandler = std::move(handler);
    // An empty function hides the button again.
    m_options->setVisible(bool(m_optionsHandler));
}

int LookupItemList::runModal()
{
    return exec();
}

void LookupItemList::done(int result)
{
    // accept() and reject() both end here, so the widths reach the controller however the user
    // closes the window. The flag is set before the call, so close() runs once even if it leads
    // back here. It is not reset, so each run needs a new window.
    if (!m_closed) {
        m_closed = true;
        m_controller.close(columnWidths());
    }
    QDialog::done(result);
}

} // namespace cv::userfields

#include "moc_LookupItemList.cpp"
