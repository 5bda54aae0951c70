#include "editing/widgets/CBEditItemWindow.h"

#include "editing/CBTextFormatters.h"
#include "editing/EditTexts.h"
#include "editing/EditViewPresenter.h"
#include "editing/NewItemDefaults.h"
#include "editing/ShownValues.h"
#include "editing/widgets/CBClearableComboBox.h"
#include "editing/widgets/CBClearableTextField.h"
#include "editing/widgets/CBClearableTextView.h"
#include "editing/widgets/EditModeWalk.h"
#include "foundation/Alerts.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/SyncStatusNotice.h"
#include "model/entities/UserValuesBatch.h"
#include "model/entities/ValuesFoundByName.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace cv
{
namespace
{

std::optional<double> numberIn(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

CBEditItemWindow::CBEditItemWindow(Items items, QUndoStack& undoStack, Alerts& alerts, Host host,
                                   QWidget* parent)
    : CBWindowController(parent)
    , m_items(std::move(items))
    , m_host(std::move(host))
    , m_alerts(alerts)
    , m_session(undoStack, alerts, sessionHooks())
{
    setUndoStack(&undoStack);
    buildLayout();
}

EditSession::Hooks CBEditItemWindow::sessionHooks()
{
    EditSession::Hooks hooks;
    hooks.saveView = [this] { saveItemsAndBookkeeping(); };
    hooks.saveDocument = m_host.saveDocument;
    hooks.withoutUndo = m_host.withoutUndo;
    hooks.removeAddedItem = [this] {
        if (!m_items.isEmpty())
            m_items.last()->decreaseIndexNumber();
        if (m_host.removeAddedItem)
            m_host.removeAddedItem();
    };
    hooks.keepAddedItem = m_host.keepAddedItem;
    hooks.canSelectNeighbour = m_host.canSelectNeighbour;
    hooks.selectNeighbour = [this](int step) -> std::optional<QList<EditedItem>> {
        endView();
        const std::optional<Items> next =
            m_host.selectNeighbour ? m_host.selectNeighbour(step) : std::nullopt;
        if (!next || next->isEmpty())
            return std::nullopt;
        m_items = *next;
        return editedItems();
    };
    return hooks;
}

CBEditItemWindow::~CBEditItemWindow()
{
    endItems();
}

void CBEditItemWindow::buildLayout()
{
    setObjectName(QStringLiteral("EditItemWithOutlets"));
    m_content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);

    for (const QString& line : EditTexts::multipleEditHints()) {
        auto* hint = new QLabel(line, m_content);
        hint->setObjectName(QStringLiteral("multipleEditMessageLine%1").arg(m_hints.size() + 1));
        QFont font = hint->font();
        font.setItalic(true);
        hint->setFont(font);
        contentLayout->addWidget(hint);
        m_hints.append(hint);
    }

    auto* titleRow = new QFormLayout;
    m_titleField = new CBClearableTextField(m_content);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    titleRow->addRow(tr("Title:"), m_titleField);
    contentLayout->addLayout(titleRow);
    m_fields.append(
        {{QStringLiteral("Title"), FieldControl::TextField, LoadRule::Show, SaveRule::Text},
         m_titleField});
    m_controls.insert(QStringLiteral("Title"), m_titleField);

    m_tabs = new QTabWidget(m_content);
    m_mainForm = addFormTab(tr("Main"), QStringLiteral("tabMain"));
    contentLayout->addWidget(m_tabs, 1);

    m_previous = new QPushButton(tr("Previous"), this);
    m_next = new QPushButton(tr("Next"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setDefault(true);
    connect(m_previous, &QPushButton::clicked, this, &CBEditItemWindow::editPreviousItem);
    connect(m_next, &QPushButton::clicked, this, &CBEditItemWindow::editNextItem);
    connect(m_cancel, &QPushButton::clicked, this, &CBEditItemWindow::cancelWindow);
    connect(m_ok, &QPushButton::clicked, this, &CBEditItemWindow::commitWindow);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_content, 1);
    layout->addLayout(buttons);
}

QFormLayout* CBEditItemWindow::addFormTab(const QString& title, const QString& identifier)
{
    auto* page = new QWidget(m_tabs);
    page->setObjectName(identifier);
    auto* form = new QFormLayout(page);
    m_tabs->addTab(page, title);
    return form;
}

QWidget* CBEditItemWindow::makeControl(const FieldRow& row)
{
    switch (row.control) {
    case FieldControl::TextField:
        return new CBClearableTextField(m_content);
    case FieldControl::ComboBox: {
        auto* combo = new CBClearableComboBox(m_content);
        // A part of a date is a number: a keystroke that cannot belong to one is refused.
        if (row.save == SaveRule::Date)
            combo->setValidator(new CBNumberNoSymbolsStringFormatter(combo));
        return combo;
    }
    case FieldControl::IntField:
        return new CBClearableTextIntField(m_content);
    case FieldControl::DecimalField:
        return new CBClearableTextValueField(m_content);
    case FieldControl::CheckBox:
        return new QCheckBox(m_content);
    case FieldControl::TextView:
        return new CBClearableTextView(m_content);
    case FieldControl::StatusChoice: {
        auto* status = new QComboBox(m_content);
        status->addItems(collectionStatusTitles());
        return status;
    }
    case FieldControl::Rating: {
        // -1 stands for "not touched" in multiple edit and shows blank.
        auto* rating = new QSpinBox(m_content);
        rating->setRange(-1, 10);
        rating->setSpecialValueText(QStringLiteral(" "));
        return rating;
    }
    case FieldControl::ReadOnly: {
        auto* field = new QLineEdit(m_content);
        field->setReadOnly(true);
        return field;
    }
    }
    return nullptr;
}

QWidget* CBEditItemWindow::addField(const FieldRow& row, const QString& label, QFormLayout* form)
{
    QWidget* control = makeControl(row);
    control->setObjectName(row.key);
    (form ? form : m_mainForm)->addRow(label, control);
    m_fields.append({row, control});
    m_controls.insert(row.key, control);
    return control;
}

void CBEditItemWindow::writeToItems(const QString& key, const model::Value& value)
{
    for (model::CBCollectible* item : m_items)
        item->setValueForKey(key, value);
}

void CBEditItemWindow::showField(const Field& field, const FieldShown& shown)
{
    QWidget* control = field.control;
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        EditModeWalk::show(line, {shown.text, shown.placeholder});
        if (auto* integer = qobject_cast<CBClearableTextIntField*>(control))
            integer->setCurrentNumber(int(shown.number.value_or(0)));
    } else if (auto* combo = qobject_cast<CBClearableComboBox*>(control)) {
        EditModeWalk::show(combo, {shown.text, shown.placeholder});
    } else if (auto* view = qobject_cast<CBClearableTextView*>(control)) {
        view->setPlainText(shown.text);
        view->setPlaceholderText(shown.placeholder);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        box->setTristate(shown.checkState == -1);
        box->setCheckState(shown.checkState == -1  ? Qt::PartiallyChecked
                           : shown.checkState != 0 ? Qt::Checked
                                                   : Qt::Unchecked);
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setValue(int(shown.number.value_or(-1)));
    } else if (auto* status = qobject_cast<QComboBox*>(control)) {
        status->setCurrentIndex(int(shown.number.value_or(-1)));
    }
}

FieldEntry CBEditItemWindow::entryOf(const Field& field) const
{
    FieldEntry entry;
    QWidget* control = field.control;
    if (auto* value = qobject_cast<CBClearableTextValueField*>(control)) {
        entry.text = value->text();
        entry.clearAll = value->isClearMultipleValuesSet();
        entry.number = value->number();
    } else if (auto* clearable = qobject_cast<CBClearableTextField*>(control)) {
        entry.text = clearable->text();
        entry.clearAll = clearable->isClearMultipleValuesSet();
        entry.number = numberIn(entry.text);
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        entry.text = line->text();
    } else if (auto* combo = qobject_cast<CBClearableComboBox*>(control)) {
        entry.text = combo->currentText();
        entry.clearAll = combo->isClearMultipleValuesSet();
    } else if (auto* view = qobject_cast<CBClearableTextView*>(control)) {
        entry.text = view->toPlainText();
        entry.clearAll = view->isClearMultipleValuesSet();
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        entry.checkState = box->checkState() == Qt::PartiallyChecked ? -1
                           : box->checkState() == Qt::Checked        ? 1
                                                                     : 0;
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        entry.number = spin->value();
    } else if (auto* status = qobject_cast<QComboBox*>(control)) {
        entry.number = status->currentIndex();
    }
    return entry;
}

QList<FieldEntry> CBEditItemWindow::entries() const
{
    QList<FieldEntry> result;
    for (const Field& field : m_fields)
        result.append(entryOf(field));
    return result;
}

bool CBEditItemWindow::viewChanged() const
{
    const QList<FieldEntry> now = entries();
    for (qsizetype i = 0; i < now.size() && i < m_loadedEntries.size(); ++i) {
        const FieldEntry& a = now[i];
        const FieldEntry& b = m_loadedEntries[i];
        if (a.text != b.text || a.clearAll != b.clearAll || a.number != b.number ||
            a.checkState != b.checkState)
            return true;
    }
    return false;
}

QList<EditedItem> CBEditItemWindow::editedItems() const
{
    QList<EditedItem> result;
    result.reserve(m_items.size());
    for (model::CBCollectible* item : m_items) {
        // An item added just before (not saved yet) reads as changed from the start: only what
        // the edit does to it counts, which its undo group sees.
        const bool newItem = item->isInserted();
        const auto itemChanged = [item, newItem] { return !newItem && item->hasBeenChanged(); };
        // A field typed into counts as a change of every item it would be written to; the first
        // item alone reads the view for all, which would otherwise read every field once for each
        // item of a large selection.
        // Only the first item is named: a title over several items names none of them, and the
        // name of every item of a large selection would decode each one's stored title.
        if (result.isEmpty())
            result.append({item->undoString(),
                           [this, itemChanged] { return itemChanged() || viewChanged(); }});
        else
            result.append({QString(), itemChanged});
    }
    return result;
}

void CBEditItemWindow::beginItems()
{
    for (model::CBCollectible* item : m_items)
        item->prepareItemForBeginEdit();
    m_itemsPrepared = true;
}

void CBEditItemWindow::endItems()
{
    if (!m_itemsPrepared)
        return;
    m_itemsPrepared = false;
    for (model::CBCollectible* item : m_items)
        item->prepareItemForEndEdit();
}

QString CBEditItemWindow::editScreenTitle() const
{
    // The title names one item, or says there are several: two names tell it as well as all.
    QStringList names;
    for (const model::CBCollectible* item : m_items.first(std::min<qsizetype>(m_items.size(), 2)))
        names.append(item->undoString());
    return EditViewPresenter::windowTitle(m_host.collectibleName, names);
}

bool CBEditItemWindow::prepareItemForBeginEdit()
{
    if (!m_session.begin(editedItems(), editScreenTitle()))
        return false;
    beginView();
    return true;
}

bool CBEditItemWindow::prepareItemForEndEdit()
{
    if (!m_session.isEditing())
        return false;
    endView();
    return m_session.end();
}

void CBEditItemWindow::beginView()
{
    setWindowTitle(editScreenTitle());
    beginItems();
    updateForMode();
    loadViewFromItem();
    m_loadedEntries = entries();
    updateButtons();
}

void CBEditItemWindow::endView()
{
    endItems();
}

void CBEditItemWindow::updateForMode()
{
    const bool multiple = isEditingMultiple();
    for (QLabel* hint : std::as_const(m_hints))
        hint->setVisible(multiple);
    EditModeWalk::apply(m_content, multiple);
    // An item needs a title; several items keep theirs when the field is left empty.
    if (multiple)
        m_titleField->setValidator(nullptr);
    else if (!m_titleField->validator())
        m_titleField->setValidator(new CBNoEmptyTextFormatter(m_titleField));
    // Combo boxes of several items act only when the window saves.
    for (CBClearableComboBox* combo : m_content->findChildren<CBClearableComboBox*>())
        combo->setInsertPolicy(QComboBox::NoInsert);
}

void CBEditItemWindow::updateButtons()
{
    m_previous->setVisible(isEditingSingleItem());
    m_next->setVisible(isEditingSingleItem());
    m_previous->setEnabled(m_session.canDoPrevItem());
    m_next->setEnabled(m_session.canDoNextItem());
}

void CBEditItemWindow::loadViewFromItem()
{
    const bool multiple = isEditingMultiple();
    // Several items show their long texts empty, as they show single-item fields: reading them
    // would read every item's row from the store before the window shows.
    const auto shownEmpty = [multiple](const Field& field) {
        return multiple &&
               (field.row.load == LoadRule::View || field.row.load == LoadRule::SingleOnly);
    };
    QList<FieldRow> read;
    for (const Field& field : std::as_const(m_fields))
        if (!shownEmpty(field))
            read.append(field.row);
    const QList<QList<model::Value>> values = ShownValues::of(m_items, read);
    qsizetype next = 0;
    for (const Field& field : std::as_const(m_fields))
        showField(field,
                  shownEmpty(field) ? FieldShown{} : FieldRules::load(field.row, values[next++]));
}

void CBEditItemWindow::loadItemFromView()
{
    const bool multiple = isEditingMultiple();
    for (const Field& field : std::as_const(m_fields)) {
        if (const ValueTransfer::Decision value =
                FieldRules::save(field.row, entryOf(field), multiple))
            writeToItems(field.row.key, *value);
    }
}

void CBEditItemWindow::saveItemsAndBookkeeping()
{
    // An item's stored user-defined text would be compressed anew by each value the window sets
    // and by the edit mark below: it is written once, when the item is done, and items whose
    // texts agree share the work.
    model::UserValuesBatch userValues(m_items);
    loadItemFromView();
    // One moment for the whole edit, asked once and held with its offset from UTC: it reads as
    // the local time it was, and each item asking the clock in local time, then the store turning
    // each local time back, would read the time-zone rules twice an item.
    QDateTime edited;
    if (!m_items.isEmpty()) {
        const QDateTime now = m_items.first()->editTimeNow();
        edited = now.toOffsetFromUtc(now.offsetFromUtc());
    }
    // The items mostly hold the same texts: each names its value once for all of them.
    model::ValuesFoundByName found;
    model::SyncStatusNotice changedSinceSync(m_items.isEmpty() ? nullptr
                                                               : m_items.first()->context());
    // The items' user-defined texts are compressed a run of items at a time, on the machine's
    // threads; the progress moves on item by item meanwhile.
    constexpr qsizetype kRun = 4096;
    for (qsizetype from = 0; from < m_items.size(); from += kRun) {
        const Items run = m_items.mid(from, kRun);
        for (model::CBCollectible* item : run) {
            if (m_host.metadata)
                item->processTransientChanges(*m_host.metadata, &found);
            item->updateLastEditDateTo(edited, &changedSinceSync);
            m_saving.itemDone();
        }
        userValues.doneTogether(run);
    }
    m_saving.storing();
}

QLabel* CBEditItemWindow::labelOf(const QString& key) const
{
    QWidget* control = m_controls.value(key);
    if (!control)
        return nullptr;
    for (QFormLayout* form : m_content->findChildren<QFormLayout*>()) {
        if (auto* label = qobject_cast<QLabel*>(form->labelForField(control)))
            return label;
    }
    return nullptr;
}

QString CBEditItemWindow::fieldLabel(const QString& key) const
{
    const QLabel* label = labelOf(key);
    return label ? label->text().remove(u':').trimmed() : key;
}

bool CBEditItemWindow::fieldsReadable()
{
    for (const Field& field : std::as_const(m_fields)) {
        const FieldEntry entry = entryOf(field);
        if (FieldRules::isReadable(field.row, entry))
            continue;
        // Saving would put 0 or nothing in place of the stored value: the user says what was
        // meant, and until then the edit stays open and the items keep their values.
        m_alerts.ask({AlertStyle::Warning,
                      EditTexts::unreadableTitle(),
                      EditTexts::unreadableNumber(entry.text.trimmed()),
                      EditTexts::unreadableInformative(fieldLabel(field.row.key)),
                      {EditTexts::ok()},
                      0,
                      0});
        for (QWidget* page = field.control->parentWidget(); page; page = page->parentWidget()) {
            if (const int index = m_tabs->indexOf(page); index >= 0) {
                m_tabs->setCurrentIndex(index);
                break;
            }
        }
        field.control->setFocus();
        return false;
    }
    return true;
}

void CBEditItemWindow::commitWindow()
{
    // The half-typed field first, so that its text is what the items get.
    commitEdits();
    if (!m_session.isGoingToEnd() && m_session.isEditing() &&
        (!fieldsReadable() || !otherControlsReadable()))
        return;
    // Saving thousands of items takes seconds: their progress window is painted before the first
    // is written and stays until the edit has ended, the document saved and its list shown again.
    QWidget* over = parentWidget() ? parentWidget()->window() : this;
    m_saving.begin(*over, m_items.size());
    if (!m_session.commit()) {
        m_saving.end();
        return;
    }
    endView();
    CBWindowController::commitWindow();
    m_saving.end();
}

void CBEditItemWindow::cancelWindow()
{
    if (m_session.cancel() == EditSession::CancelOutcome::KeptEditing)
        return;
    endView();
    CBWindowController::cancelWindow();
}

void CBEditItemWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window is a Cancel: the open edit must not be left in the undo history.
    if (m_session.isEditing() && !m_session.isGoingToEnd()) {
        event->ignore();
        cancelWindow();
        return;
    }
    CBWindowController::closeEvent(event);
}

void CBEditItemWindow::moveBy(int step)
{
    // The half-typed field first, so that its text is saved with the item it was typed for.
    commitEdits();
    if (m_session.isEditing() && (!fieldsReadable() || !otherControlsReadable()))
        return;
    QPushButton* pressed = step > 0 ? m_next : m_previous;
    const bool hadFocus = pressed->hasFocus();
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
    const bool moved = m_session.moveBy(step);
    if (moved && m_host.followSelection)
        m_host.followSelection(m_items);
    // The session has begun again, on the neighbour or, when the selection stayed, on the same
    // item; the view follows it either way.
    if (m_session.isEditing() && !m_itemsPrepared)
        beginView();
    updateButtons();
    // Disabling the pressed button passed its focus on to Cancel, where Return would throw the
    // next item's edit away; the focus goes back to the button, or at the end of the list to
    // the title.
    if (hadFocus) {
        if (pressed->isEnabled())
            pressed->setFocus();
        else
            m_titleField->setFocus();
    }
}

} // namespace cv

#include "moc_CBEditItemWindow.cpp"
