/*
 * Shows a CBTableColumnEditor's sets and fields and sends the user's actions back to it. The
 * editor holds the state: widgets call it, its signals reload the two models, and
 * showSelectedSet() brings list, table, Remove button and check box in line with the selected set.
 * The same dialog serves sort sets when the editor is a CBSortFieldWindowController. On OK or
 * Apply the editor's answer decides whether the window commits or merely closes.
 */
#include "folders/widgets/TableColumnEditorDialog.h"

#include "folders/CBSortFieldWindowController.h"
#include "folders/widgets/SetEditorModels.h"
#include "folders/widgets/SetEditorWidgets.h"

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

// The values are used as column indexes, so they must follow the order of the headers: 0 for the
// field, 1 for its direction.
enum FieldColumns { FieldColumn, AscendingColumn };

} // namespace

// m_sortEditor is null for a plain column editor, and that alone decides on the Ascending column,
// the label over the sets and the window title.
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
        // at() needs a row in range; EditorRowsModel::data() has already checked it against
        // rowCount, which counts this same list.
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
    // The table accepts only its own scope, so rows can be reordered here but not brought in from
    // another table. That is why the drop callback can ignore the source tag.
    fields.acceptedScopes = {{fields.scope, kFieldsTableTag}};
    fields.drop = [this](int, const QList<int>& rows, int row) {
        // The model's -1 for "at the end" becomes the position after the last field: with 4 fields
        // it is 4, while a drop above row 1 stays 1.
        return m_editor.reorderSelectedFields(rows,
                                              row < 0 ? m_editor.selectedFields().size() : row);
    };
    m_fieldsModel = new EditorRowsModel(std::move(fields), this);

    SavedSetsColumn sets =
        makeSavedSetsColumn(m_sortEditor ? tr("Sort sets:") : tr("Column sets:"), m_setsModel, this,
                            [this](int row) { m_editor.selectSet(row); });
    m_setsList = sets.list;
    m_setsList->setObjectName(QStringLiteral("fieldSetsTable"));
    m_removeButton = sets.removeButton;

    m_fieldsTable = makeFieldDragTable(m_fieldsModel, this);
    m_fieldsTable->setObjectName(QStringLiteral("selectedFieldsTable"));
    m_fieldsTable->horizontalHeader()->setSectionResizeMode(FieldColumn, QHeaderView::Stretch);
    m_statusIndicator = new QCheckBox(tr("Show the collection status indicator"), this);
    m_statusIndicator->setVisible(m_editor.showsStatusIndicatorOption());
    auto* fieldsColumn = new QVBoxLayout;
    fieldsColumn->addWidget(new QLabel(tr("Fields of the selected set, in order:"), this));
    fieldsColumn->addWidget(m_fieldsTable, 1);
    fieldsColumn->addWidget(m_statusIndicator);

    auto* lists = new QHBoxLayout;
    lists->addLayout(sets.layout, 2);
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
    // The button box emits neither accepted nor rejected for Apply, so its button is connected
    // directly.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this,
            &TableColumnEditorDialog::applyFieldSelection);
    connect(sets.addButton, &QPushButton::clicked, &m_editor, &CBTableColumnEditor::addColumnSet);
    connect(sets.duplicateButton, &QPushButton::clicked, &m_editor,
            &CBTableColumnEditor::duplicateColumnSet);
    connect(m_removeButton, &QPushButton::clicked, &m_editor,
            &CBTableColumnEditor::removeColumnSet);
    connect(m_statusIndicator, &QCheckBox::toggled, &m_editor,
            &CBTableColumnEditor::setShowsStatusIndicator);
    connect(&m_editor, &CBTableColumnEditor::removeButtonEnabledChanged, m_removeButton,
            &QPushButton::setEnabled);
    connect(&m_editor, &CBTableColumnEditor::setsChanged, this, [this] {
        // The reload clears the list's current row, so the selected set has to be shown after it,
        // not before.
        m_setsModel->reload();
        showSelectedSet();
    });
    connect(&m_editor, &CBTableColumnEditor::selectedSetChanged, this,
            &TableColumnEditorDialog::showSelectedSet);
    connect(&m_editor, &CBTableColumnEditor::fieldsChanged, m_fieldsModel,
            &EditorRowsModel::reload);

    // This runs after the connections so that signals sent while the editor loads reach the
    // widgets. The two calls below fill the dialog even if it sends none.
    m_editor.windowDidLoad();
    m_setsModel->reload();
    showSelectedSet();
}

void TableColumnEditorDialog::showSelectedSet()
{
    const int selected = m_editor.selectedSetIndex();
    showSelectedSetRow(*m_setsList, selected);
    m_fieldsModel->reload();
    m_removeButton->setEnabled(m_editor.removeButtonEnabled());
    // setChecked() would otherwise emit toggled, and merely showing a set would write its
    // indicator option back to the editor. The blocker lasts to the end of the function.
    const QSignalBlocker blocker(m_statusIndicator);
    m_statusIndicator->setEnabled(selected >= 0);
    // With no set selected the index is negative; the test before && keeps it away from at().
    m_statusIndicator->setChecked(selected >= 0 &&
                                  m_editor.columnSets().at(selected).shouldShowStatusIndicator());
}

void TableColumnEditorDialog::commitWindow()
{
    commitEdits();
    // The base class has to be named here, since a plain commitWindow() would call this override
    // again. An answer other than Commit closes the window without the base class's commit.
    if (m_editor.commitWindow() == CBTableColumnEditor::Ending::Commit)
        CBWindowController::commitWindow();
    else
        close();
}

void TableColumnEditorDialog::applyFieldSelection()
{
    commitEdits();
    // Takes the same two ways out as commitWindow(), but asks the editor to apply the selection
    // instead.
    if (m_editor.applyFieldSelection() == CBTableColumnEditor::Ending::Commit)
        CBWindowController::commitWindow();
    else
        close();
}

} // namespace cv

#include "moc_TableColumnEditorDialog.cpp"
