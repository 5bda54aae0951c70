#include "folders/widgets/FolderEditDialog.h"

#include "folders/CBFolderEditController.h"
#include "folders/widgets/SetEditorModels.h"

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

using EditTable = CBFolderEditController::Table;

EditTable tableOfTag(int tag)
{
    return tag == FolderEditDialog::kAvailableTableTag ? EditTable::Available : EditTable::Selected;
}

} // namespace

FolderEditDialog::FolderEditDialog(CBFolderEditController& editor, QWidget* parent)
    : CBWindowController(parent)
    , m_editor(editor)
{
    m_setsModel = new SetNamesModel(
        {[this] { return m_editor.setCount(); },
         [this](int row) { return m_editor.groupSets().at(row).folderSetName(); },
         [this](int row, const QString& name) { return m_editor.renameSet(row, name); }},
        this);

    const QString availableScope = m_editor.pasteboardTypeForTable(kAvailableTableTag);
    const QString selectedScope = m_editor.pasteboardTypeForTable(kSelectedTableTag);
    const QList<std::pair<QString, int>> scopes = {{availableScope, kAvailableTableTag},
                                                   {selectedScope, kSelectedTableTag}};

    EditorRowsModel::Source available;
    available.headers = {tr("Available Fields")};
    available.rowCount = [this] { return m_editor.rowCount(EditTable::Available); };
    available.data = [this](int row, int, int) -> QVariant {
        return m_editor.availableFields().at(row);
    };
    available.tag = kAvailableTableTag;
    available.scope = availableScope;
    // The free fields keep their order by name: only levels are dropped back onto them.
    available.acceptedScopes = {{selectedScope, kSelectedTableTag}};
    available.drop = [this](int tag, const QList<int>& rows, int) {
        return m_editor.moveField(tableOfTag(tag), EditTable::Available, rows.constFirst(), -1);
    };
    m_availableModel = new EditorRowsModel(std::move(available), this);

    EditorRowsModel::Source selected;
    selected.headers = {tr("Folder Levels")};
    selected.rowCount = [this] { return m_editor.rowCount(EditTable::Selected); };
    selected.data = [this](int row, int, int) -> QVariant {
        return m_editor.selectedFields().at(row).getDisplayName();
    };
    selected.tag = kSelectedTableTag;
    selected.scope = selectedScope;
    selected.acceptedScopes = scopes;
    selected.drop = [this](int tag, const QList<int>& rows, int row) {
        return m_editor.moveField(tableOfTag(tag), EditTable::Selected, rows.constFirst(), row);
    };
    m_selectedModel = new EditorRowsModel(std::move(selected), this);

    m_savedTable = new QListView(this);
    m_savedTable->setObjectName(QStringLiteral("savedTable"));
    m_savedTable->setModel(m_setsModel);
    m_savedTable->setEditTriggers(QAbstractItemView::DoubleClicked |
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
    setsColumn->addWidget(new QLabel(tr("Folder sets:"), this));
    setsColumn->addWidget(m_savedTable, 1);
    setsColumn->addLayout(setsBar);

    m_availableTable = makeTable(m_availableModel);
    m_availableTable->setObjectName(QStringLiteral("availableTable"));
    m_selectedTable = makeTable(m_selectedModel);
    m_selectedTable->setObjectName(QStringLiteral("selectedTable"));

    auto* lists = new QHBoxLayout;
    lists->addLayout(setsColumn, 2);
    lists->addWidget(m_availableTable, 2);
    lists->addWidget(m_selectedTable, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(buttons);
    resize(680, 400);
    setWindowTitle(tr("Folder Sets"));

    connect(buttons, &QDialogButtonBox::accepted, this, &FolderEditDialog::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBWindowController::cancelWindow);
    connect(addButton, &QPushButton::clicked, &m_editor, &CBFolderEditController::addSet);
    connect(duplicateButton, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (const QModelIndex& index : m_savedTable->selectionModel()->selectedIndexes())
            rows.append(index.row());
        m_editor.duplicateSets(rows);
    });
    connect(m_removeButton, &QPushButton::clicked, &m_editor, &CBFolderEditController::removeSet);
    connect(&m_editor, &CBFolderEditController::removeButtonEnabledChanged, m_removeButton,
            &QPushButton::setEnabled);
    connect(&m_editor, &CBFolderEditController::setsChanged, this, [this] {
        m_setsModel->reload();
        showSelectedSet();
    });
    connect(&m_editor, &CBFolderEditController::selectedSetChanged, this,
            &FolderEditDialog::showSelectedSet);
    connect(&m_editor, &CBFolderEditController::fieldsChanged, this,
            &FolderEditDialog::reloadFields);
    connect(m_savedTable->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                m_editor.selectSet(current.isValid() ? current.row() : -1);
            });

    m_editor.windowDidLoad();
    m_setsModel->reload();
    showSelectedSet();
}

QTableView* FolderEditDialog::makeTable(EditorRowsModel* model)
{
    auto* table = new QTableView(this);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setDragEnabled(true);
    table->setAcceptDrops(true);
    table->setDropIndicatorShown(true);
    table->setDragDropMode(QAbstractItemView::DragDrop);
    table->setDefaultDropAction(Qt::MoveAction);
    table->setDragDropOverwriteMode(false);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

void FolderEditDialog::showSelectedSet()
{
    const int selected = m_editor.selectedSetIndex();
    {
        const QSignalBlocker blocker(m_savedTable->selectionModel());
        if (selected < 0)
            m_savedTable->selectionModel()->clear();
        else
            m_savedTable->selectionModel()->setCurrentIndex(m_setsModel->index(selected),
                                                            QItemSelectionModel::ClearAndSelect);
    }
    m_removeButton->setEnabled(m_editor.removeButtonEnabled());
    reloadFields();
}

void FolderEditDialog::reloadFields()
{
    m_availableModel->reload();
    m_selectedModel->reload();
}

void FolderEditDialog::commitWindow()
{
    commitEdits();
    if (m_editor.okButtonClicked())
        CBWindowController::commitWindow();
}

void FolderEditDialog::done(int code)
{
    m_editor.windowWillClose();
    CBWindowController::done(code);
}

} // namespace cv

#include "moc_FolderEditDialog.cpp"
