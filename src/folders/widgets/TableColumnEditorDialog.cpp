#include "folders/widgets/TableColumnEditorDialog.h"

#include "folders/CBSortFieldWindowController.h"
#include "folders/widgets/SetEditorModels.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace cv
{

namespace
{

enum FieldColumns { FieldColumn, AscendingColumn };

} // namespace

TableColumnEditorDialog::TableColumnEditorDialog(CBTableColumnEditor& editor, QWidget* parent)
    : CBWindowController(parent)
    , m_editor(editor)
    , m_sortEditor(qobject_cast<CBSortFieldWindowController*>(&editor))
{
    m_setsModel = new SetNamesModel(
        {[this] { return m_editor.setCount(); },
         [this](int row) { return m_editor.columnSets().at(row).columnSetName(); },
         [this](int row, const QString& name) { return m_editor.renameSet(row, name); }},
        this);

    EditorRowsModel::Source fields;
    fields.headers = {tr("Field")};
    if (m_sortEditor) {
        fields.headers.append(tr("Ascending"));
        fields.checkableColumns = {AscendingColumn};
        fields.setChecked = [this](int row, int, bool checked) {
            return m_sortEditor->setAscendingAt(row, checked);
        };
    }
    fields.rowCount = [this] { return int(m_editor.selectedFields().size()); };
    fields.data = [this](int row, int column, int role) -> QVariant {
        const CBTableColumn field = m_editor.selectedFields().at(row);
        if (column == AscendingColumn)
            return role == Qt::CheckStateRole ? (field.ascending() ? Qt::Checked : Qt::Unchecked)
                                              : QVariant();
        if (role != Qt::DisplayRole)
            return {};
        return m_editor.fieldText(field);
    };
    fields.tag = kFieldsTableTag;
    fields.scope = m_editor.pasteboardTypeForTable(kFieldsTableTag);
    fields.acceptedScopes = {{fields.scope, kFieldsTableTag}};
    fields.drop = [this](int, const QList<int>& rows, int row) {
        return m_editor.reorderSelectedFields(rows,
                                              row < 0 ? m_editor.selectedFields().size() : row);
    };
    m_fieldsModel = new EditorRowsModel(std::move(fields), this);

    m_setsList = new QListView(this);
    m_setsList->setObjectName(QStringLiteral("fieldSetsTable"));
    m_setsList->setModel(m_setsModel);
    m_setsList->setEditTriggers(QAbstractItemView::DoubleClicked |
                                QAbstractItemView::EditKeyPressed);
    auto* addButton = new QPushButton(tr("Add"), this);
    auto* duplicateButton = new QPushButton(tr("Duplicate"), this);
    m_removeButton = new QPushButton(tr("Remove"), this);
    auto* setsBar = new QHBoxLayout;
    for (QPushButton* button : {addButton, duplicateButton, m_removeButton}) {
        button->setAutoDefault(false);
        setsBar->addWidget(button);
    }
    auto* setsColumn = new QVBoxLayout;
    setsColumn->addWidget(new QLabel(m_sortEditor ? tr("Sort sets:") : tr("Column sets:"), this));
    setsColumn->addWidget(m_setsList, 1);
    setsColumn->addLayout(setsBar);

    m_fieldsTable = new QTableView(this);
    m_fieldsTable->setObjectName(QStringLiteral("selectedFieldsTable"));
    m_fieldsTable->setModel(m_fieldsModel);
    m_fieldsTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fieldsTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fieldsTable->setDragEnabled(true);
    m_fieldsTable->setAcceptDrops(true);
    m_fieldsTable->setDropIndicatorShown(true);
    m_fieldsTable->setDragDropMode(QAbstractItemView::DragDrop);
    m_fieldsTable->setDefaultDropAction(Qt::MoveAction);
    m_fieldsTable->setDragDropOverwriteMode(false);
    m_fieldsTable->verticalHeader()->hide();
    m_fieldsTable->setShowGrid(false);
    m_fieldsTable->setAlternatingRowColors(true);
    m_fieldsTable->verticalHeader()->setDefaultSectionSize(m_fieldsTable->fontMetrics().height() +
                                                           8);
    m_fieldsTable->horizontalHeader()->setSectionResizeMode(FieldColumn, QHeaderView::Stretch);
    m_statusIndicator = new QCheckBox(tr("Show the collection status indicator"), this);
    m_statusIndicator->setVisible(m_editor.showsStatusIndicatorOption());
    auto* fieldsColumn = new QVBoxLayout;
    fieldsColumn->addWidget(new QLabel(tr("Fields of the selected set, in order:"), this));
    fieldsColumn->addWidget(m_fieldsTable, 1);
    fieldsColumn->addWidget(m_statusIndicator);

    auto* lists = new QHBoxLayout;
    lists->addLayout(setsColumn, 2);
    lists->addLayout(fieldsColumn, 3);
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Apply | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(buttons);
    resize(560, 400);
    setWindowTitle(m_sortEditor ? m_sortEditor->windowTitle() : tr("Column Selection"));

    connect(buttons, &QDialogButtonBox::accepted, this, &TableColumnEditorDialog::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBWindowController::cancelWindow);
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &TableColumnEditorDialog::applyFieldSelection);
    connect(addButton, &QPushButton::clicked, &m_editor, &CBTableColumnEditor::addColumnSet);
    connect(duplicateButton, &QPushButton::clicked, &m_editor,
            &CBTableColumnEditor::duplicateColumnSet);
    connect(m_removeButton, &QPushButton::clicked, &m_editor,
            &CBTableColumnEditor::removeColumnSet);
    connect(m_statusIndicator, &QCheckBox::toggled, &m_editor,
            &CBTableColumnEditor::setShowsStatusIndicator);
    connect(&m_editor, &CBTableColumnEditor::removeButtonEnabledChanged, m_removeButton,
            &QPushButton::setEnabled);
    connect(&m_editor, &CBTableColumnEditor::setsChanged, this, [this] {
        m_setsModel->reload();
        showSelectedSet();
    });
    connect(&m_editor, &CBTableColumnEditor::selectedSetChanged, this,
            &TableColumnEditorDialog::showSelectedSet);
    connect(&m_editor, &CBTableColumnEditor::fieldsChanged, m_fieldsModel,
            &EditorRowsModel::reload);
    connect(m_setsList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                m_editor.selectSet(current.isValid() ? current.row() : -1);
            });

    m_editor.windowDidLoad();
    m_setsModel->reload();
    showSelectedSet();
}

void TableColumnEditorDialog::showSelectedSet()
{
    const int selected = m_editor.selectedSetIndex();
    {
        const QSignalBlocker blocker(m_setsList->selectionModel());
        if (selected < 0)
            m_setsList->selectionModel()->clear();
        else
            m_setsList->selectionModel()->setCurrentIndex(m_setsModel->index(selected),
                                                          QItemSelectionModel::ClearAndSelect);
    }
    m_fieldsModel->reload();
    m_removeButton->setEnabled(m_editor.removeButtonEnabled());
    const QSignalBlocker blocker(m_statusIndicator);
    m_statusIndicator->setEnabled(selected >= 0);
    m_statusIndicator->setChecked(selected >= 0 &&
                                  m_editor.columnSets().at(selected).shouldShowStatusIndicator());
}

void TableColumnEditorDialog::commitWindow()
{
    commitEdits();
    if (m_editor.commitWindow() == CBTableColumnEditor::Ending::Commit)
        CBWindowController::commitWindow();
    else
        close();
}

void TableColumnEditorDialog::applyFieldSelection()
{
    commitEdits();
    if (m_editor.applyFieldSelection() == CBTableColumnEditor::Ending::Commit)
        CBWindowController::commitWindow();
    else
        close();
}

} // namespace cv

#include "moc_TableColumnEditorDialog.cpp"
