/*
 * Builds the folder-set editor as three lists over a CBFolderEditController: the saved sets, the
 * free fields and the levels of the selected set. The list models are given lambdas that read from
 * the controller, and drops and buttons call it in turn. Its setsChanged, selectedSetChanged and
 * fieldsChanged signals then reload the lists concerned. The controller is told of the window's
 * start at the end of the constructor and of its end in done(), while commitWindow() closes only
 * if the controller agrees.
 */
#include "folders/widgets/FolderEditDialog.h"

#include "folders/CBFolderEditController.h"
#include "folders/widgets/SetEditorModels.h"
#include "folders/widgets/SetEditorWidgets.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace cv
{

namespace
{

using EditTable = CBFolderEditController::Table;

// Turns the tag of a drag's source into the controller's table. Any tag other than the available
// one counts as Selected, which is enough because the accepted scopes below carry just these two
// tags.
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

    // The drag types are read once, here. Whatever they depend on in the controller must be set
    // before the dialog is constructed.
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
        // Only the first dragged row is moved, and the row list must not be empty. The -1 stands
        // in for the drop row, which is ignored here.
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
    // Both tables are accepted: a drop from the free fields adds a level, a drop from this table
    // reorders the levels. Unlike above, the drop row is passed on.
    selected.acceptedScopes = scopes;
    selected.drop = [this](int tag, const QList<int>& rows, int row) {
        return m_editor.moveField(tableOfTag(tag), EditTable::Selected, rows.constFirst(), row);
    };
    m_selectedModel = new EditorRowsModel(std::move(selected), this);

    SavedSetsColumn sets = makeSavedSetsColumn(tr("Folder sets:"), m_setsModel, this,
                                               [this](int row) { m_editor.selectSet(row); });
    m_savedTable = sets.list;
    m_savedTable->setObjectName(QStringLiteral("savedTable"));
    m_removeButton = sets.removeButton;

    m_availableTable = makeTable(m_availableModel);
    m_availableTable->setObjectName(QStringLiteral("availableTable"));
    m_selectedTable = makeTable(m_selectedModel);
    m_selectedTable->setObjectName(QStringLiteral("selectedTable"));

    auto* lists = new QHBoxLayout;
    lists->addLayout(sets.layout, 2);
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
    connect(sets.addButton, &QPushButton::clicked, &m_editor, &CBFolderEditController::addSet);
    connect(sets.duplicateButton, &QPushButton::clicked, this, [this] {
        // The rows are collected before the controller is called, because its setsChanged signal
        // reloads the very list the selection belongs to.
        QList<int> rows;
        for (const QModelIndex& index : m_savedTable->selectionModel()->selectedIndexes())
            rows.append(index.row());
        m_editor.duplicateSets(rows);
    });
    connect(m_removeButton, &QPushButton::clicked, &m_editor, &CBFolderEditController::removeSet);
    connect(&m_editor, &CBFolderEditController::removeButtonEnabledChanged, m_removeButton,
            &QPushButton::setEnabled);
    connect(&m_editor, &CBFolderEditController::setsChanged, this, [this] {
        // The names are reloaded first, so that the selected index is applied to the new rows and
        // not to the old ones.
        m_setsModel->reload();
        showSelectedSet();
    });
    connect(&m_editor, &CBFolderEditController::selectedSetChanged, this,
            &FolderEditDialog::showSelectedSet);
    connect(&m_editor, &CBFolderEditController::fieldsChanged, this,
            &FolderEditDialog::reloadFields);

    // Runs after the connections are made, so signals the controller sends while loading already
    // reach the dialog. The two calls after it fill the lists even if it sends none.
    m_editor.windowDidLoad();
    m_setsModel->reload();
    showSelectedSet();
}

QTableView* FolderEditDialog::makeTable(EditorRowsModel* model)
{
    QTableView* table = makeFieldDragTable(model, this);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

// Brings the list selection, the Remove button and both field lists in line with the controller.
// The button state is asked for here as well, since removeButtonEnabledChanged reports only
// changes.
void FolderEditDialog::showSelectedSet()
{
    showSelectedSetRow(*m_savedTable, m_editor.selectedSetIndex());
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
    // Open edits are finished first, so that okButtonClicked() works on the final values. If it
    // answers false, the dialog stays open.
    commitEdits();
    if (m_editor.okButtonClicked())
        CBWindowController::commitWindow();
}

void FolderEditDialog::done(int code)
{
    // Runs for every result code, and before the base class ends the dialog.
    m_editor.windowWillClose();
    CBWindowController::done(code);
}

} // namespace cv

#include "moc_FolderEditDialog.cpp"
