/*
 * Puts a sortable table over a shared list of field labels. The list holds the rows, the labels
 * and the sort state; the model and the view only show them, so header clicks, restoring and OK
 * all go to the list and the window keeps no copy of its own. The constructor attaches the model
 * first and fills the list last, then draws the sort arrow from the list's state.
 */
#include "editing/widgets/CBFieldNamesController.h"

#include "editing/FieldNameList.h"
#include "editing/FieldNamesTableModel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

namespace cv
{

CBFieldNamesController::CBFieldNamesController(FieldNameList& list, QWidget* parent)
    : CBWindowController(parent)
    , m_list(list)
    , m_model(new FieldNamesTableModel(list, this))
    , m_table(new QTableView(this))
    , m_restore(new QPushButton(QStringLiteral("Restore Original Name"), this))
{
    setWindowTitle(QStringLiteral("Field Names"));

    auto* intro = new QLabel(QStringLiteral("Double-click a field name to change the label it "
                                            "has throughout the program."),
                             this);
    intro->setWordWrap(true);

    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    // The view's own sorting stays off. The clicked section number is cast straight to
    // FieldNameList::Column, so the model's column order must match that enum. The header flips
    // its arrow itself on a click, hence the arrow is set again from the list afterwards.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        m_list.sortByColumn(FieldNameList::Column(section));
        showSortIndicator();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With ResetRole the button box emits neither accepted nor rejected for this button, so it
    // needs its own clicked connection and does not close the window.
    buttons->addButton(m_restore, QDialogButtonBox::ResetRole);
    m_restore->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBFieldNamesController::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBFieldNamesController::cancelWindow);
    connect(m_restore, &QPushButton::clicked, this, &CBFieldNamesController::restoreSelected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(460, 520);

    m_list.fillFieldNames();
    showSortIndicator();
    // The model resets on every sort, which replaces the selection model's content.
    const auto updateRestore = [this] {
        m_restore->setEnabled(m_table->selectionModel()->hasSelection());
    };
    // This selection model was made by setModel above; another setModel call would replace it and
    // leave this connection behind.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, updateRestore);
    // A selection model that is reset clears itself without emitting selectionChanged. Without
    // this second connection the button would stay enabled after a sort although no row is
    // selected.
    connect(m_model, &QAbstractItemModel::modelReset, this, updateRestore);
}

void CBFieldNamesController::commitWindow()
{
    commitEdits(); // a label being typed belongs to what OK stores
    m_list.storeFieldNames();
    CBWindowController::commitWindow();
}

void CBFieldNamesController::restoreSelected()
{
    // The selection lists one index per cell, so a selected row turns up once for each of its
    // columns. Rows 2 and 5 of the two-column table give four indexes, which the set reduces to
    // {2, 5}, and each label is restored once.
    std::set<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    for (const int row : rows)
        m_list.restoreFieldName(row);
}

void CBFieldNamesController::showSortIndicator()
{
    m_table->horizontalHeader()->setSortIndicator(int(m_list.sortColumn()),
                                                  m_list.sortDescending() ? Qt::DescendingOrder
                                                                          : Qt::AscendingOrder);
}

} // namespace cv

#include "moc_CBFieldNamesController.cpp"
