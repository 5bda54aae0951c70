/*
 * Shows the field definitions as an outline beside a live preview of the tabs they produce, and
 * passes each edit, drop or button press to the controller. The controller owns the rows; outline
 * items carry only a row number into them. After a change the whole outline is rebuilt from the
 * controller, which deletes the old items, so code that continues past a rebuild keeps row numbers
 * and never item pointers. Rebuilding also redraws the preview. The window ends through OK, Cancel
 * or the close box, and m_closing records that the decision has been made.
 */
#include "userfields/widgets/CBUserDefinedFieldsWindowController.h"

#include "document/UserDefaults.h"
#include "ui/CBCheckboxMessageController.h"
#include "userfields/widgets/StepProgressDialog.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace cv::userfields
{
namespace
{

using namespace UserDefinedFieldType;
using Column = CBUserDefinedFieldsController::Column;

// Set on column 0 of each item: its index in the controller's rows(), valid until the next
// rebuild.
constexpr int kRowRole = Qt::UserRole + 1;
// Set on the default column: the value as stored, which can differ from the text the cell shows.
constexpr int kStoredRole = Qt::UserRole + 2;
// Set on the default column only, so it must be read from there; another column yields 0.
constexpr int kTypeRole = Qt::UserRole + 3;

// The outline: fields are dragged onto a group (or between its members), never elsewhere.
class FieldOutline final : public QTreeWidget
{
public:
    using Drop = std::function<void(int fromRow, int toRow, bool onItem, bool below)>;

    explicit FieldOutline(QWidget* parent)
        : QTreeWidget(parent)
    {
        setDragDropMode(QAbstractItemView::InternalMove);
        setDefaultDropAction(Qt::MoveAction);
    }
    // Receives row numbers, not items. While it is empty, drops do nothing.
    Drop onDrop;

protected:
    // The base class is not called, so the tree moves no items itself; the controller makes the
    // move and the outline follows. Ignoring the action also tells the drag that nothing was
    // moved, which stops the view from removing the dragged row.
    void dropEvent(QDropEvent* event) override
    {
        QTreeWidgetItem* dragged = currentItem();
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        if (!dragged || !target || !onDrop)
            return;
        // Read now, together with the row numbers, because the indicator and the items may no
        // longer be there when the timer runs.
        const DropIndicatorPosition where = dropIndicatorPosition();
        const int from = dragged->data(0, kRowRole).toInt();
        const int to = target->data(0, kRowRole).toInt();
        // Handled once the drop has ended: the outline is rebuilt.
        QTimer::singleShot(0, this, [this, from, to, where] {
            onDrop(from, to, where == OnItem, where == BelowItem);
        });
    }
};

// The type column chooses among the seven type names; the default column edits the stored form.
class FieldCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const int type = index.data(kTypeRole).toInt();
        if (index.column() == Column::Default && type == Date)
            return nullptr; // the date popup edits it
        // The box covers the cell and paints its own background, so the text underneath does not
        // show through.
        if (index.column() == Column::Default && type == Checkbox) {
            auto* box = new QCheckBox(parent);
            box->setAutoFillBackground(true);
            return box;
        }
        // Name cells and the remaining default cells get Qt's usual line editor.
        if (index.column() != Column::Type)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->addItems(UserDefinedFieldTypes::fullTypeStringArray());
        box->setMaxVisibleItems(7);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* check = qobject_cast<QCheckBox*>(editor)) {
            // Empty or non-numeric text converts to 0 and leaves the box unchecked; "1" checks it.
            check->setChecked(index.data(kStoredRole).toString().toInt() > 0);
            return;
        }
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            box->setCurrentText(index.data().toString());
            return;
        }
        // The base class would load the text shown in the cell. The stored form is loaded instead,
        // so that what the user edits is what goes back to the controller.
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line && index.column() == Column::Default) {
            line->setText(index.data(kStoredRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    // Writing to the model changes the cell's text, which raises itemChanged and so reaches
    // cellChanged. The stored role is not touched here; the rebuild that follows refreshes it.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        // The base class would write the box's boolean property; the stored form is "1" or "0".
        if (auto* check = qobject_cast<QCheckBox*>(editor)) {
            model->setData(index, check->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            return;
        }
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// Returns the main control of a field and appends the small ones that stand to its right or below
// it, in the order they are to be placed. All are children of `parent`, which owns them. Only
// sizes are set here; fillPreview places everything. A type without a case gives null.
QWidget* previewControl(const CBUserDefinedFieldDefinition& copy, QWidget* parent,
                        QList<QWidget*>& companions)
{
    const auto button = [&](const QString& text) {
        auto* b = new QPushButton(text, parent);
        b->setFixedSize(23, 21);
        b->setFlat(true);
        companions.append(b);
    };
    switch (copy.fieldType) {
    case Text:
    case DecimalNumber: {
        auto* line = new QLineEdit(parent);
        line->setFixedSize(180, 22);
        if (copy.fieldType == DecimalNumber)
            line->setPlaceholderText(QStringLiteral("0.00"));
        return line;
    }
    case PickList: {
        auto* box = new QComboBox(parent);
        // With a gap of 3 and the 23 wide button this takes 155 + 3 + 23 = 181, which fits the 190
        // between the preview's columns.
        box->setFixedSize(155, 22);
        button(QStringLiteral("…"));
        return box;
    }
    case WholeNumber: {
        auto* line = new QLineEdit(parent);
        line->setFixedSize(155, 22);
        line->setPlaceholderText(QStringLiteral("0"));
        // The stepper beside the number, as the edit window's tab has it.
        auto* stepper = new QSpinBox(parent);
        stepper->setObjectName(QStringLiteral("stepper"));
        stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        stepper->setFixedSize(19, 22);
        companions.append(stepper);
        return line;
    }
    case Checkbox: {
        // The box carries the field name itself, which is why fillPreview adds no caption for this
        // type.
        auto* box = new QCheckBox(copy.fieldName, parent);
        box->setFixedSize(180, 22);
        return box;
    }
    case Date: {
        auto* year = new QComboBox(parent);
        year->setEditable(true);
        year->lineEdit()->setPlaceholderText(QStringLiteral("yyyy"));
        year->setFixedSize(72, 25);
        // Month before day, since companions are placed left to right: 72 + 3 + 45 + 3 + 45 = 168
        // wide in all.
        for (const char* placeholder : {"m", "d"}) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->lineEdit()->setPlaceholderText(QString::fromLatin1(placeholder));
            box->setFixedSize(45, 25);
            companions.append(box);
        }
        return year;
    }
    case CheckboxList: {
        auto* table = new QTableWidget(0, 1, parent);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setFixedSize(180, 130);
        // The entry line and its two buttons form the row below the list: 130 + 3 + 23 + 3 + 23 =
        // 182 wide.
        auto* add = new QLineEdit(parent);
        add->setFixedSize(130, 22);
        companions.append(add);
        button(QStringLiteral("+"));
        button(QStringLiteral("…"));
        return table;
    }
    default:
        return nullptr;
    }
}

} // namespace

// The controller is kept by reference and is called again in the destructor, so it must outlive
// the window.
CBUserDefinedFieldsWindowController::CBUserDefinedFieldsWindowController(
    CBUserDefinedFieldsController& controller, document::UserDefaults& defaults, QWidget* parent)
    : CBWindowController(parent)
    , m_controller(controller)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("UserDefinedFields"));
    setWindowTitle(tr("User Defined Fields"));
    // Rewriting the values of every item can take seconds.
    m_controller.setProgress(stepProgressDialog(*this, QStringLiteral("saveFieldsProgress"),
                                                tr("User Defined Fields"),
                                                tr("Saving the fields in every item...")));

    auto* outline = new FieldOutline(this);
    m_outline = outline;
    m_outline->setObjectName(QStringLiteral("fieldDefinitions"));
    m_outline->setColumnCount(3);
    m_outline->setHeaderLabels({tr("Field Name"), tr("Type"), tr("Default Value")});
    m_outline->setItemDelegate(new FieldCellDelegate(m_outline));
    // A double click starts an editor, except on a date default, where the delegate offers none
    // and the itemDoubleClicked handler below opens the calendar instead.
    m_outline->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed);
    m_outline->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Runs after the drop has ended, so both row numbers are checked against the rows as they are
    // now. A negative `copy` marks a group row.
    outline->onDrop = [this](int from, int to, bool onItem, bool below) {
        const auto& rows = m_controller.rows();
        if (from < 0 || from >= int(rows.size()) || to < 0 || to >= int(rows.size()))
            return;
        const int dragged = rows[size_t(from)].copy;
        const auto target = rows[size_t(to)];
        if (target.copy < 0) {
            if (onItem) {
                // Dropped on the group itself, the field has no place among the members, hence -1.
                dropCopyOnGroup(dragged, target.group, -1);
                return;
            }
            // Between group rows: the field keeps its lists and only its place changes.
            m_controller.dropAtTopLevel(dragged, target.group + (below ? 1 : 0));
            reloadOutline();
            return;
        }
        // Onto a field row nothing moves; between members it goes before the member dropped
        // on, or after it when below.
        if (onItem)
            return;
        // Counts the members above the target without the dragged field, giving its place in the
        // list as it is once the field is taken out. With members A, B, C and A dropped below C,
        // only B is counted, so the position is 1 + 1 = 2: after C in the list B, C.
        int position = 0;
        for (int r = 0; r < to; ++r) {
            if (rows[size_t(r)].group == target.group && rows[size_t(r)].copy >= 0 &&
                rows[size_t(r)].copy != dragged)
                ++position;
        }
        dropCopyOnGroup(dragged, target.group, position + (below ? 1 : 0));
    };
    connect(m_outline, &QTreeWidget::itemChanged, this,
            &CBUserDefinedFieldsWindowController::cellChanged);
    connect(m_outline, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int column) {
                if (column == Column::Default && item->data(column, kTypeRole).toInt() == Date)
                    runDatePanel(item->data(0, kRowRole).toInt());
            });

    m_add = new QPushButton(tr("Add Field"), this);
    m_add->setObjectName(QStringLiteral("addField"));
    auto* types = new QMenu(m_add);
    const QStringList names = UserDefinedFieldTypes::fullTypeStringArray();
    // The position of a name in the list is the type number handed to addField, so the order of
    // the names matters.
    for (int type = 0; type < names.size(); ++type) {
        QAction* item = types->addAction(names.at(type));
        connect(item, &QAction::triggered, this, [this, type] { addField(type); });
    }
    m_add->setMenu(types);
    m_remove = new QPushButton(tr("Remove"), this);
    m_up = new QPushButton(tr("Move Up"), this);
    m_down = new QPushButton(tr("Move Down"), this);
    connect(m_remove, &QPushButton::clicked, this,
            &CBUserDefinedFieldsWindowController::removeField);
    connect(m_up, &QPushButton::clicked, this, &CBUserDefinedFieldsWindowController::moveFieldUp);
    connect(m_down, &QPushButton::clicked, this,
            &CBUserDefinedFieldsWindowController::moveFieldDown);

    m_headerTitle = new QLineEdit(this);
    m_headerTitle->setObjectName(QStringLiteral("headerTitle"));
    m_headerTitle->setPlaceholderText(tr("User Defined"));
    // Set before the signal is connected, so that loading the title does not write it back.
    m_headerTitle->setText(m_defaults.stringValue(CBUserDefinedFieldsController::kHeaderTitleKey));
    auto* previewTitle = new QLabel(this);
    previewTitle->setObjectName(QStringLiteral("previewTitle"));
    // Each change goes into the defaults at once, without waiting for OK. It is written before the
    // controller is asked for the title and the previews are redrawn.
    connect(m_headerTitle, &QLineEdit::textChanged, this,
            [this, previewTitle](const QString& text) {
                m_defaults.setValue(CBUserDefinedFieldsController::kHeaderTitleKey, text);
                previewTitle->setText(m_controller.previewTitle());
                showPreview();
            });

    m_previews = new QTabWidget(this);
    // The index decides the content: showPreview fills area 0 with the item fields and area 1 with
    // the section fields. Area 1 is created and filled even when it gets no tab.
    for (int i = 0; i < 2; ++i) {
        auto* area = new QScrollArea(m_previews);
        // The area must not resize its content, because fillPreview computes that size itself.
        area->setWidgetResizable(false);
        area->setProperty("identifier", i);
        m_previewAreas.append(area);
    }
    m_previews->addTab(m_previewAreas[0], m_controller.tabTitle());
    if (!m_controller.tabSubCollectibleTitle().isEmpty())
        m_previews->addTab(m_previewAreas[1], m_controller.tabSubCollectibleTitle());

    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    connect(m_ok, &QPushButton::clicked, this, &CBUserDefinedFieldsWindowController::okClicked);
    connect(m_cancel, &QPushButton::clicked, this,
            &CBUserDefinedFieldsWindowController::cancelWindow);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_remove, m_up, m_down})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(tr("Tab title:"), this));
    header->addWidget(m_headerTitle);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(m_cancel);
    closing->addWidget(m_ok);
    auto* left = new QVBoxLayout;
    left->addWidget(m_outline);
    left->addLayout(buttons);
    left->addLayout(header);
    auto* right = new QVBoxLayout;
    right->addWidget(previewTitle);
    right->addWidget(m_previews);
    auto* panes = new QHBoxLayout;
    panes->addLayout(left, 1);
    panes->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(panes);
    layout->addLayout(closing);
    // Connected after the tabs are in: adding the first one changes the current tab and would
    // otherwise draw previews before the fields are loaded.
    connect(m_previews, &QTabWidget::currentChanged, this, [this] { showPreview(); });
    connect(&m_controller, &CBUserDefinedFieldsController::changed, this,
            [previewTitle, this] { previewTitle->setText(m_controller.previewTitle()); });
    previewTitle->setText(m_controller.previewTitle());
    resize(980, 560);

    // Comes last because reloadOutline uses the outline, the preview areas and the tabs created
    // above.
    m_controller.loadUserDefinedFields();
    reloadOutline();
}

CBUserDefinedFieldsWindowController::~CBUserDefinedFieldsWindowController()
{
    // The progress callback was made for this window. The controller lives on, so it must not keep
    // a callback to a window that is gone.
    m_controller.setProgress({});
}

// Blocks until the box is answered. Return code 1 counts as agreement, and the state of the
// checkbox is reported whichever button was used.
CheckboxAnswer CBUserDefinedFieldsWindowController::askWithCheckbox(QWidget* parent,
                                                                    const QString& title,
                                                                    const QString& message)
{
    CBCheckboxMessageController box(parent);
    box.initWithTitle(title, message, tr("Do not show this message again"), false);
    box.centerOnMainWindow();
    box.showModal();
    return {box.returnCode() == 1, box.checkboxButton()->isChecked()};
}

// Gives -1 when nothing is selected, and the add, remove and move calls pass that on to the
// controller unchanged.
int CBUserDefinedFieldsWindowController::selectedRow() const
{
    const QTreeWidgetItem* item = m_outline->currentItem();
    return item ? item->data(0, kRowRole).toInt() : -1;
}

// Finds the item afresh by its row number, group members included, because a rebuild replaces all
// items. A row that is not there, such as -1, clears the selection.
void CBUserDefinedFieldsWindowController::selectRow(int row)
{
    QTreeWidgetItemIterator it(m_outline);
    for (; *it; ++it) {
        if ((*it)->data(0, kRowRole).toInt() == row) {
            m_outline->setCurrentItem(*it);
            m_outline->scrollToItem(*it);
            return;
        }
    }
    m_outline->setCurrentItem(nullptr);
}

void CBUserDefinedFieldsWindowController::reloadOutline()
{
    // itemChanged is raised for changes made by code too; the flag keeps cellChanged from taking
    // the filling for a user's edit.
    m_filling = true;
    m_outline->clear();
    // The group row met last. Members are attached to it, so the controller's rows must list a
    // group before its members; a field that belongs to no group goes to the top level.
    QTreeWidgetItem* group = nullptr;
    const auto& rows = m_controller.rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        const CBUserDefinedFieldDefinition* copy = m_controller.definitionAt(int(r));
        auto* item = new QTreeWidgetItem;
        item->setData(0, kRowRole, int(r));
        item->setText(Column::Name, copy->fieldName);
        if (copy->isGroup()) {
            QFont bold = item->font(0);
            bold.setBold(true);
            item->setFont(0, bold);
            // A group row can take a drop but can be neither edited nor dragged.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
            m_outline->addTopLevelItem(item);
            group = item;
            continue;
        }
        item->setText(Column::Type, copy->fieldTypeString());
        item->setText(Column::Default, copy->defaultStringValue());
        // The cell shows the readable text, while the delegate edits this stored form and picks
        // the editor by the type beside it.
        item->setData(Column::Default, kStoredRole, copy->defaultValue);
        item->setData(Column::Default, kTypeRole, copy->fieldType);
        // Without the drop flag a field row takes nothing onto itself; Qt turns such a drop into
        // one above or below it.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                       Qt::ItemIsDragEnabled);
        if (rows[r].group >= 0 && group)
            group->addChild(item);
        else
            m_outline->addTopLevelItem(item);
    }
    m_outline->expandAll();
    m_filling = false;
    showPreview();
}

void CBUserDefinedFieldsWindowController::cellChanged(QTreeWidgetItem* item, int column)
{
    if (m_filling || !item)
        return;
    // Row and text are copied here because the item is deleted by the rebuild in the timer call.
    // Rebuilding at once would delete it while the view is still finishing the edit.
    const int row = item->data(0, kRowRole).toInt();
    const QString text = item->text(column);
    // The outline is rebuilt once the edit has ended.
    QTimer::singleShot(0, this, [this, row, column, text] {
        m_controller.setObjectValue(row, Column(column), text);
        reloadOutline();
        selectRow(row);
    });
}

void CBUserDefinedFieldsWindowController::runDatePanel(int row)
{
    const CBUserDefinedFieldDefinition* copy = m_controller.definitionAt(row);
    if (!copy || copy->isGroup())
        return;
    // The stored form is day, month, year with dashes: "05-03-1990" is 5 March 1990. Empty or
    // unreadable text gives an invalid date, and the calendar then opens on today.
    const QDate stored = QDate::fromString(copy->defaultValue, QStringLiteral("dd-MM-yyyy"));
    QDialog panel(this);
    panel.setObjectName(QStringLiteral("datePanel"));
    panel.setWindowTitle(tr("Default Date"));
    auto* calendar = new QCalendarWidget(&panel);
    calendar->setSelectedDate(stored.isValid() ? stored : QDate::currentDate());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &panel);
    // A button with the reset role triggers neither accepted nor rejected, so it needs its own
    // handler.
    QPushButton* clear = buttons->addButton(tr("Clear"), QDialogButtonBox::ResetRole);
    bool cleared = false;
    connect(buttons, &QDialogButtonBox::accepted, &panel, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &panel, &QDialog::reject);
    connect(clear, &QPushButton::clicked, &panel, [&] {
        // Clearing closes the panel as accepted, so the code after exec() runs and the flag makes
        // it store an empty default. Cancel returns there and leaves the value alone.
        cleared = true;
        panel.accept();
    });
    auto* layout = new QVBoxLayout(&panel);
    layout->addWidget(calendar);
    layout->addWidget(buttons);
    if (panel.exec() != QDialog::Accepted)
        return;
    // The panel is a local object that still exists after exec(), so its calendar can be read
    // here.
    const QDate chosen = calendar->selectedDate();
    m_controller.setObjectValue(
        row, Column::Default,
        cleared || !chosen.isValid() ? QString() : chosen.toString(QStringLiteral("dd-MM-yyyy")));
    reloadOutline();
    selectRow(row);
}

// The controller chooses where the new field goes, relative to the selected row, and returns its
// row. That row is selected and its name opened for editing, so the user can type the name
// straight away.
void CBUserDefinedFieldsWindowController::addField(int fieldType)
{
    const int row = m_controller.addField(fieldType, selectedRow());
    reloadOutline();
    selectRow(row);
    if (QTreeWidgetItem* item = m_outline->currentItem())
        m_outline->editItem(item, Column::Name);
}

void CBUserDefinedFieldsWindowController::removeField()
{
    // The controller answers with the row to select next, as the removed one no longer exists.
    const int row = m_controller.removeField(selectedRow());
    reloadOutline();
    selectRow(row);
}

void CBUserDefinedFieldsWindowController::moveFieldUp()
{
    // The row returned is selected again after the rebuild, so pressing the button repeatedly
    // continues from there.
    const int row = m_controller.moveFieldUp(selectedRow());
    reloadOutline();
    selectRow(row);
}

void CBUserDefinedFieldsWindowController::moveFieldDown()
{
    const int row = m_controller.moveFieldDown(selectedRow());
    reloadOutline();
    selectRow(row);
}

void CBUserDefinedFieldsWindowController::dropCopyOnGroup(int copy, int group, int childIndex)
{
    // A negative copy is a group row, which has no field to move.
    if (copy < 0)
        return;
    m_controller.dropOnGroup(copy, group, childIndex);
    reloadOutline();
}

// An open cell editor is committed first. Either check can then refuse, which leaves the window
// open with nothing saved; the second is not asked when the names already fail.
void CBUserDefinedFieldsWindowController::okClicked()
{
    commitEdits();
    if (!m_controller.fieldNamesAcceptable() || !m_controller.shouldSaveUserDefinedFields())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_controller.saveUserDefinedFields();
    QApplication::restoreOverrideCursor();
    // Set before the window is closed, so that a close event raised on the way goes straight to
    // the base class instead of asking or saving again.
    m_closing = true;
    commitWindow();
}

void CBUserDefinedFieldsWindowController::cancelWindow()
{
    // Once closing is decided the question is not put again. A refusal leaves the window as it
    // was.
    if (!m_closing && !m_controller.shouldCancel())
        return;
    m_closing = true;
    CBWindowController::cancelWindow();
}

void CBUserDefinedFieldsWindowController::closeEvent(QCloseEvent* event)
{
    // The decision has been made, or the window is not on screen, so there is nothing to ask.
    if (m_closing || !isVisible()) {
        CBWindowController::closeEvent(event);
        return;
    }
    // The close box: with changes it asks as Cancel does; without, it closes as OK.
    event->ignore();
    // The event has been refused, so the window goes only through one of the two paths below. If
    // the user declines to cancel, it simply stays open.
    if (m_controller.hasChanges()) {
        cancelWindow();
        return;
    }
    m_closing = true;
    // The save runs directly, without the two checks that okClicked makes.
    m_controller.saveUserDefinedFields();
    commitWindow();
}

// Rebuilds both previews from the controller's current fields, whichever tab is in front, and
// refreshes the first tab's title because an edit can change it.
void CBUserDefinedFieldsWindowController::showPreview()
{
    for (int i = 0; i < m_previewAreas.size(); ++i) {
        const int listType = i == 0 ? UserDefinedListType::Items : UserDefinedListType::Sections;
        fillPreview(m_previewAreas[i], listType);
    }
    if (m_previews->count() > 0)
        m_previews->setTabText(0, m_controller.tabTitle());
}

// Lays the fields out in two columns, left to right and then down. `top` is the upper edge of the
// current row, `maxBottom` the lowest edge reached so far, and `n` the number of fields placed.
void CBUserDefinedFieldsWindowController::fillPreview(QScrollArea* area, int listType)
{
    auto* document = new QWidget;
    int top = 20;
    int maxBottom = 0;
    int n = 0;
    for (const CBUserDefinedFieldDefinition* copy : m_controller.previewFields(listType)) {
        // Even counts start at 10 and odd ones at 200.
        const int left = 10 + (n % 2) * 190;
        QList<QWidget*> companions;
        QWidget* control = previewControl(*copy, document, companions);
        // A field without a control takes no cell, because `n` is not raised.
        if (!control)
            continue;
        // An ordinary cell is 44 high: a caption of 22 with the control under it.
        int bottom = top + 44;
        if (copy->fieldType != Checkbox) {
            auto* caption = new QLabel(copy->fieldName, document);
            caption->setGeometry(left, top, 180, 22);
        }
        if (copy->fieldType == CheckboxList) {
            control->move(left, top + 19);
            // For a list in the first row this is 20 + 19 + 130 + 3 = 172, so the cell ends at 194
            // instead of 64.
            const int below = top + 19 + 130 + 3;
            int x = left;
            for (QWidget* companion : companions) {
                companion->move(x, below);
                x += companion->width() + 3;
            }
            bottom = below + 22;
        } else {
            // Controls are aligned at their lower edge: one 22 high starts at top + 22, and a date
            // box 25 high at top + 19.
            control->move(left, top + 44 - control->height());
            int x = left + control->width() + 3;
            for (QWidget* companion : companions) {
                companion->move(x, control->y());
                x += companion->width() + 3;
            }
        }
        // Taken over both columns, so a tall list on either side pushes the next row down. With a
        // list in the first row the second starts at 194 + 10 = 204; with plain fields only, at 64
        // + 10 = 74.
        maxBottom = std::max(maxBottom, bottom + 10);
        // The row advances only after its second field. A last field standing alone is still
        // covered, since maxBottom already includes it.
        if (++n % 2 == 0)
            top = maxBottom;
    }
    // 400 wide holds the right column, which starts at 200, and the height is at least that of the
    // visible area.
    document->resize(400, std::max(maxBottom + 10, area->viewport()->height()));
    // The area takes ownership and deletes the widget it showed before, so earlier previews do not
    // pile up. The controls are added before this point because children added to a widget already
    // visible would stay hidden until shown.
    area->setWidget(document);
}

} // namespace cv::userfields

#include "moc_CBUserDefinedFieldsWindowController.cpp"
