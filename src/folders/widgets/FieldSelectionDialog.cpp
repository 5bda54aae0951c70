/*
 * Builds the field-set dialog as a view over a CBFieldSelection controller. Buttons, the preset
 * combo and the tables' keys call the controller; its fieldSetsChanged signal comes back to
 * showFieldSets(), which refills the combo, header, button states and title. A field moves either
 * by a drop, reported by a model's fieldMoved, or by a key caught in eventFilter(), and both paths
 * end in showMove(), which selects the rows concerned. OK goes through commitWindow(), which
 * flushes open edits before the controller commits. runFieldSelection() creates the controller and
 * the dialog together for one modal run.
 */
#include "folders/widgets/FieldSelectionDialog.h"

#include "folders/widgets/FieldListModel.h"
#include "folders/widgets/SetEditorWidgets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace cv
{

namespace
{

using Table = CBFieldSelection::Table;

// Edits a sort field's direction with a choice of the two words the column shows.
class DirectionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override
    {
        // The parent handed in by the view owns the combo; the view also places it and disposes of
        // it.
        auto* combo = new QComboBox(parent);
        // These words travel back to the model as data in setModelData(), so translating or
        // rewording them here changes the values the model receives.
        combo->addItems({QStringLiteral("ascending"), QStringLiteral("descending")});
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // The combo is not editable, so setCurrentText() only selects an entry with exactly this
        // text; any other text leaves the first entry, "ascending", selected.
        static_cast<QComboBox*>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

} // namespace

FieldSelectionDialog::FieldSelectionDialog(CBFieldSelection& selection, QWidget* parent)
    : CBWindowController(parent)
    , m_selection(selection)
    , m_availableModel(new FieldListModel(selection, Table::Available, this))
    , m_selectedModel(new FieldListModel(selection, Table::Selected, this))
{
    setObjectName(QStringLiteral("FieldSelection"));

    auto* presetsLabel = new QLabel(m_selection.presetsLabel(), this);
    m_setCombo = new QComboBox(this);
    m_setCombo->setObjectName(QStringLiteral("setCombo"));
    // The combo widens to the longest set name, while the minimum of 16 characters keeps it usable
    // when there are no sets or only short names.
    m_setCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_setCombo->setMinimumContentsLength(16);
    auto* addButton = new QPushButton(tr("Add"), this);
    m_copyButton = new QPushButton(tr("Copy"), this);
    m_removeButton = new QPushButton(tr("Remove"), this);
    m_renameButton = new QPushButton(tr("Rename..."), this);
    auto* presets = new QHBoxLayout;
    presets->addWidget(presetsLabel);
    presets->addWidget(m_setCombo, 1);
    for (QPushButton* button : {addButton, m_copyButton, m_removeButton, m_renameButton}) {
        // Push buttons inside a QDialog are auto-default, so a focused one would otherwise take
        // the Return key from OK.
        button->setAutoDefault(false);
        presets->addWidget(button);
    }

    m_availableFields = makeTable(m_availableModel);
    m_availableFields->setObjectName(QStringLiteral("availableFields"));
    m_selectedFields = makeTable(m_selectedModel);
    m_selectedFields->setObjectName(QStringLiteral("selectedFields"));
    if (m_selection.showsSortOrder()) {
        // The view does not take ownership of a column delegate, so the delegate is made a child
        // of the view and dies with it. Without a sort order this whole block is skipped, since
        // there is no direction to edit.
        m_selectedFields->setItemDelegateForColumn(FieldListModel::SortOrderColumn,
                                                   new DirectionDelegate(m_selectedFields));
        m_selectedFields->setEditTriggers(QAbstractItemView::DoubleClicked |
                                          QAbstractItemView::SelectedClicked |
                                          QAbstractItemView::EditKeyPressed);
        m_selectedFields->horizontalHeader()->setSectionResizeMode(FieldListModel::SortOrderColumn,
                                                                   QHeaderView::Fixed);
        m_selectedFields->setColumnWidth(FieldListModel::SortOrderColumn, 100);
    }

    // The column headers name the two lists, so they start level with each other.
    auto* fields = new QHBoxLayout;
    fields->addWidget(m_availableFields);
    fields->addWidget(m_selectedFields);

    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    // OK leads to commitWindow() rather than straight to closing, which lets a failed commit keep
    // the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &FieldSelectionDialog::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBWindowController::cancelWindow);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { emit helpRequested(m_selection.helpTag()); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(presets);
    layout->addLayout(fields, 1);
    layout->addWidget(buttons);
    resize(640, 440);

    connect(addButton, &QPushButton::clicked, this, &FieldSelectionDialog::addFieldSet);
    connect(m_copyButton, &QPushButton::clicked, this, &FieldSelectionDialog::copyFieldSet);
    connect(m_removeButton, &QPushButton::clicked, this, &FieldSelectionDialog::removeFieldSet);
    connect(m_renameButton, &QPushButton::clicked, this, &FieldSelectionDialog::editFieldSetName);
    // activated is emitted for a choice by the user, not for setCurrentIndex(), so showFieldSets()
    // can set the index without selecting a set in the controller again.
    connect(m_setCombo, &QComboBox::activated, &m_selection, &CBFieldSelection::selectFieldSet);
    connect(&m_selection, &CBFieldSelection::fieldSetsChanged, this,
            &FieldSelectionDialog::showFieldSets);
    connect(m_availableModel, &FieldListModel::fieldMoved, this, &FieldSelectionDialog::showMove);
    connect(m_selectedModel, &FieldListModel::fieldMoved, this, &FieldSelectionDialog::showMove);
    // The first fill uses the same path as every later change, so the combo, header, button states
    // and title need no separate initial setup.
    showFieldSets();
}

QTableView* FieldSelectionDialog::makeTable(FieldListModel* model)
{
    QTableView* table = makeFieldDragTable(model, this);
    QHeaderView* header = table->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(FieldListModel::GripColumn, QHeaderView::Fixed);
    table->setColumnWidth(FieldListModel::GripColumn, 24);
    header->setSectionResizeMode(FieldListModel::FieldColumn, QHeaderView::Stretch);
    // The filter sees a key press before the table's own handling does, which lets eventFilter()
    // claim the keys that move fields.
    table->installEventFilter(this);
    return table;
}

void FieldSelectionDialog::showFieldSets()
{
    // Clearing and refilling the combo changes its index several times; the blocker hides these
    // passing states from anything listening to the combo.
    const QSignalBlocker blocker(m_setCombo);
    m_setCombo->clear();
    for (int i = 0; i < m_selection.fieldSetCount(); ++i)
        m_setCombo->addItem(m_selection.fieldSetName(i));
    // Needed even without a current set: adding the first item to an empty combo selects it, and a
    // negative index clears that selection again.
    m_setCombo->setCurrentIndex(m_selection.currentSetIdx());
    m_selectedModel->setHeaderText(
        m_selection.currentSetIdx() < 0
            ? tr("Chosen Fields")
            : tr("Fields of \"%1\"").arg(m_selection.selectedFieldsLabel()));
    // Index 0 is a valid set, so only a negative index means none. Copy, Remove and Rename then
    // have nothing to act on and are disabled, while Add stays available.
    const bool hasSet = m_selection.currentSetIdx() >= 0;
    m_copyButton->setEnabled(hasSet);
    m_removeButton->setEnabled(hasSet);
    m_renameButton->setEnabled(hasSet);
    setWindowTitle(m_selection.windowTitle());
}

// Makes one row the only selection of its table and scrolls to it. A row outside the table is
// ignored: after the only field has left a list, row 0 of 0 rows fails the check and nothing is
// selected.
void FieldSelectionDialog::selectRow(Table table, int row)
{
    QTableView* view = table == Table::Available ? m_availableFields : m_selectedFields;
    if (row < 0 || row >= view->model()->rowCount())
        return;
    const QModelIndex index = view->model()->index(row, FieldListModel::FieldColumn);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    view->scrollTo(index);
}

// Selects the moved field where it landed and, for a move between tables, a row in the table it
// left, so that the next key press there has a row to act on. Within one table the second call is
// skipped, because it would replace the selection of the landed row.
void FieldSelectionDialog::showMove(const CBFieldSelection::Move& move)
{
    selectRow(move.destination, move.destinationRow);
    if (move.source != move.destination)
        selectRow(move.source, move.sourceRow);
}

bool FieldSelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == m_availableFields || watched == m_selectedFields)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace || key == Qt::Key_Space) {
            auto* view = static_cast<QTableView*>(watched);
            const Table table = view == m_availableFields ? Table::Available : Table::Selected;
            const QModelIndexList rows = view->selectionModel()->selectedRows();
            if (!rows.isEmpty()) {
                // The controller may refuse and return nothing; the selection then stays as it
                // was.
                if (const auto move = m_selection.moveSelectedField(table, rows.first().row()))
                    showMove(*move);
            }
            // The key is consumed even with no row selected or a refused move, so the table never
            // applies its own meaning to it.
            return true;
        }
    }
    return CBWindowController::eventFilter(watched, event);
}

void FieldSelectionDialog::commitWindow()
{
    commitEdits();
    // A direction being chosen reaches the controller before the sets are written.
    m_selectedFields->setCurrentIndex(QModelIndex());
    // Sets that cannot be archived stay in the open dialog rather than end it as if stored.
    if (!m_selection.commit())
        return;
    CBWindowController::commitWindow();
}

void FieldSelectionDialog::addFieldSet()
{
    // The set exists before its name is asked for. Cancelling the panel therefore keeps the new
    // set under the name the controller gave it.
    m_selection.addFieldSet();
    showRenamePanel(tr("Add Set"));
}

void FieldSelectionDialog::copyFieldSet()
{
    m_selection.copyFieldSet();
}

void FieldSelectionDialog::removeFieldSet()
{
    m_selection.removeFieldSet();
}

void FieldSelectionDialog::editFieldSetName()
{
    // The button is disabled without a set, but this is a public slot and can be called directly,
    // so it checks again.
    if (m_selection.currentSetIdx() >= 0)
        showRenamePanel(tr("Rename Set"));
}

void FieldSelectionDialog::showRenamePanel(const QString& title)
{
    // A sheet on the dialog: the dialog stays responsive to the event loop while it asks.
    auto* panel = new QInputDialog(this);
    panel->setObjectName(QStringLiteral("renamePanel"));
    // open() returns at once, so the panel cannot live on the stack; it deletes itself when
    // closed.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    panel->setWindowTitle(title);
    panel->setLabelText(tr("Name:"));
    panel->setTextValue(m_selection.selectedFieldsLabel());
    // Emitted only when the panel is accepted, so cancelling renames nothing. Only the text is
    // passed, not a set, so the controller decides which set gets the name.
    connect(panel, &QInputDialog::textValueSelected, &m_selection,
            &CBFieldSelection::renameFieldSet);
    panel->open();
}

int runFieldSelection(int type, const QString& prefPostFix, PreferenceStore& document,
                      const CBApplicationDelegate* registry, QWidget* parent,
                      const std::function<void(int tag)>& openHelp)
{
    // Declared before the dialog and so destroyed after it, as the dialog keeps a reference to it.
    CBFieldSelection selection(type, prefPostFix, document, registry);
    FieldSelectionDialog dialog(selection, parent);
    // An empty std::function would throw when called, so without a handler the help button is left
    // unconnected.
    if (openHelp)
        QObject::connect(&dialog, &FieldSelectionDialog::helpRequested, &dialog, openHelp);
    dialog.centerOnMainWindow();
    return dialog.showModal();
}

} // namespace cv

#include "moc_FieldSelectionDialog.cpp"
