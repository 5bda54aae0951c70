/*
 * Builds the controls for a list type's user-defined fields and carries values between them and
 * the controller's groups. showUserDefinedFields() replaces the document widget, has the
 * controller rebuild its groups and makes one Group for each; the two vectors are then matched by
 * index, so their order must stay the same. showStates() writes the groups to the controls and
 * readStates() reads them back, while checkbox list clicks go straight to the controller and
 * return through proxiesChanged. m_filling marks changes made by the code itself, so that the
 * signal handlers do not take them for the user's. Pick lists are held and resumed around the
 * modal manager.
 */
#include "userfields/widgets/CBUserDefinedTabView.h"

#include "userfields/widgets/UDFClearableLineEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <limits>

namespace cv::userfields
{
namespace
{

using namespace UserDefinedFieldType;

// Counts down from three years ahead to 99 years back, 103 entries in all: in 2024 the list runs
// from 2027 to 1925. The box is editable, so a year outside the list can still be typed.
QStringList years()
{
    QStringList list;
    const int now = QDate::currentDate().year();
    for (int year = now + 3; year >= now - 99; --year)
        list.append(QString::number(year));
    return list;
}

// Gives "1" up to `last`, both included; a `last` below 1 gives an empty list.
QStringList numbers(int last)
{
    QStringList list;
    for (int n = 1; n <= last; ++n)
        list.append(QString::number(n));
    return list;
}

// Return in a checkbox list's add field adds the typed value; the edit window's default button
// must not take the key and end the edit.
class ReturnAdds final : public QObject
{
public:
    ReturnAdds(QPushButton* add, QObject* parent)
        : QObject(parent)
        , m_add(add)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt first asks with ShortcutOverride whether the focus widget wants the key. Accepting it
        // there keeps the key from being used as a shortcut, and the KeyPress that follows does
        // the adding, so one press clicks the button once.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (event->type() == QEvent::KeyPress)
                    m_add->click();
                event->accept();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPushButton* m_add;
};

// Skips a control the group does not have and a rectangle the layout left null, so placeGroup()
// can go through every slot of a group without looking at the field's type.
void place(QWidget* widget, const QRect& rect)
{
    if (widget && !rect.isNull())
        widget->setGeometry(rect);
}

QString comboText(const QComboBox* box)
{
    return box ? box->currentText() : QString();
}

// Shows any text, whether or not the list has it. The index must be reset first:
// setCurrentIndex(-1) empties the edit field and would wipe a text set before it.
void setComboText(QComboBox* box, const QString& text)
{
    if (!box)
        return;
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

} // namespace

CBUserDefinedTabView::CBUserDefinedTabView(CBUserDefinedTabController& controller, QWidget* parent)
    : QScrollArea(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("udfScrollView"));
    // updatePosition() sizes the document from the layout's result; a resizable widget would be
    // stretched by the scroll area instead.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    auto* document = new QWidget;
    document->setObjectName(QStringLiteral("udfDocumentView"));
    setWidget(document);
    m_document = document;
    // The signal carries the tag of the checkbox list whose proxies changed, so just that table is
    // filled again.
    connect(&m_controller, &CBUserDefinedTabController::proxiesChanged, this,
            &CBUserDefinedTabView::showProxies);
}

CBUserDefinedTabView::~CBUserDefinedTabView() = default;

QString CBUserDefinedTabView::userDefinedTitle(const QString& headerTitle)
{
    return headerTitle.isEmpty() ? tr("User Defined") : headerTitle;
}

// Makes one of the three boxes of a date: editable, with the placeholder showing until something
// is chosen. NoInsert keeps typed text out of the list, and the index is reset because filling an
// empty box selects its first item.
QComboBox* CBUserDefinedTabView::dateBox(const QString& placeholder, const QStringList& items)
{
    auto* box = new QComboBox(m_document);
    box->setEditable(true);
    box->addItems(items);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->lineEdit()->setPlaceholderText(placeholder);
    box->setCurrentIndex(-1);
    return box;
}

// Makes the controls for one field and appends them to m_groups. Slots the type does not use stay
// null, and the other methods test for that or go by the field's type. The order of calls must
// follow the controller's groups, since nothing but the index ties the two together.
void CBUserDefinedTabView::createGroup(const UDFGroupState& state)
{
    Group group;
    const UserDefinedFieldDefinition& field = state.field;
    const int type = field.fieldType;
    // A field of an unknown type still gets an empty group. Without it every later field would be
    // paired with the controls of its neighbour.
    if (type < Text || type > CheckboxList) {
        m_groups.push_back(group);
        return;
    }
    // A checkbox carries the field's name itself and needs no label beside it.
    if (type != Checkbox) {
        group.label = new QLabel(field.fieldName, m_document);
        group.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Shared by pick lists and checkbox lists. The click handler takes copies of the meta key and
    // the tag, because `group` and `state` belong to this call, and looks the field up again when
    // clicked.
    const auto listButton = [&] {
        auto* button = new QPushButton(QStringLiteral("…"), m_document);
        button->setObjectName(QStringLiteral("list"));
        button->setToolTip(tr("Edit the pick list"));
        button->setFlat(true);
        const QString metaKey = field.metaKey;
        const int tag = state.tag;
        connect(button, &QPushButton::clicked, this, [this, metaKey, tag] {
            // Does nothing without an opener, or when the controller no longer has a field with
            // this tag.
            if (!m_pickListOpener || !m_controller.findUserDefinedControlByTag(tag))
                return;
            const Group* g = groupFor(metaKey);
            // A checkbox list has no combo, so the manager opens with no current text.
            const QString current = g && g->combo ? g->combo->currentText() : QString();
            // The manager runs modally: its changes to the lists show when it is done.
            const PickListHold hold = holdPickLists();
            m_pickListOpener(metaKey, current);
            resumePickLists(hold);
        });
        return button;
    };
    switch (type) {
    case Text:
    case WholeNumber:
    case DecimalNumber: {
        group.line = new UDFClearableLineEdit(m_document);
        if (type == WholeNumber) {
            group.line->setNormalPlaceholder(QStringLiteral("0"));
            group.stepper = new QSpinBox(m_document);
            // A spin box runs from 0 to 99 by default and would clamp larger or negative numbers.
            group.stepper->setRange(std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::max());
            group.stepper->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
            auto* line = group.line;
            auto* stepper = group.stepper;
            // The stepper and the text field follow each other. The flag is set while the typed
            // text moves the stepper; without it the stepper would answer by replacing the text
            // under the user's cursor with the number parsed from it.
            connect(stepper, &QSpinBox::valueChanged, this, [this, line](int value) {
                if (!m_filling)
                    line->setText(QString::number(value));
            });
            // textEdited comes from typing and not from setText(), so a step of the stepper does
            // not come back here.
            connect(line, &QLineEdit::textEdited, this, [this, stepper](const QString& text) {
                m_filling = true;
                stepper->setValue(model::Value(text).toInt());
                m_filling = false;
            });
        } else if (type == DecimalNumber) {
            group.line->setNormalPlaceholder(QStringLiteral("0.00"));
        }
        group.control = group.line;
        break;
    }
    case PickList: {
        group.combo = new QComboBox(m_document);
        group.combo->setEditable(true);
        group.combo->setInsertPolicy(QComboBox::NoInsert);
        // The combo gets the same kind of line edit as the text fields, so a pick list takes part
        // in editing several records and in clearing their values. setLineEdit() hands the line to
        // the combo.
        auto* line = new UDFClearableLineEdit(group.combo);
        group.combo->setLineEdit(line);
        group.line = line;
        group.combo->addItems(m_controller.pickListNames(field.metaKey));
        // Filling an empty combo selects its first item; the field has to start blank.
        group.combo->setCurrentIndex(-1);
        group.control = group.combo;
        group.listButton = listButton();
        break;
    }
    case Checkbox:
        group.checkbox = new QCheckBox(field.fieldName, m_document);
        group.control = group.checkbox;
        break;
    case Date:
        // The year box doubles as the main control. The day box offers 1 to 31 whatever the month.
        group.combo = dateBox(QStringLiteral("yyyy"), years());
        group.month = dateBox(QStringLiteral("m"), numbers(12));
        group.day = dateBox(QStringLiteral("d"), numbers(31));
        group.control = group.combo;
        break;
    case CheckboxList: {
        group.table = new QTableWidget(0, 2, m_document);
        group.table->horizontalHeader()->hide();
        group.table->verticalHeader()->hide();
        group.table->setColumnWidth(0, 22);
        group.table->horizontalHeader()->setStretchLastSection(true);
        group.table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        group.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        const int tag = state.tag;
        connect(group.table, &QTableWidget::itemChanged, this, [this, tag](QTableWidgetItem* item) {
            // Column 0 holds the checks and column 1 the names. Changes made while showProxies()
            // fills the table are not clicks and must not reach the controller.
            if (m_filling || item->column() != 0)
                return;
            const Qt::CheckState check = item->checkState();
            // The controller counts a check as 1, no check as 0 and a mixed one as -1;
            // showProxies() translates the same numbers back.
            m_controller.setProxyChecked(tag, item->row(),
                                         check == Qt::Checked     ? 1
                                         : check == Qt::Unchecked ? 0
                                                                  : -1);
        });
        group.control = group.table;
        group.addField = new QLineEdit(m_document);
        group.addButton = new QPushButton(QStringLiteral("+"), m_document);
        group.addButton->setObjectName(QStringLiteral("add"));
        group.addButton->setFlat(true);
        group.addButton->setToolTip(tr("Add to the list"));
        auto* addField = group.addField;
        connect(group.addButton, &QPushButton::clicked, this, [this, tag, addField] {
            // The typed text goes to the controller through the state's addText, and the field
            // then shows whatever addText holds after the call.
            if (UDFGroupState* state = m_controller.findUserDefinedControlByTag(tag)) {
                state->addText = addField->text();
                m_controller.addCheckboxListItem(tag);
                addField->setText(state->addText);
            }
        });
        // The filter is a child of the field it watches and goes with it.
        group.addField->installEventFilter(new ReturnAdds(group.addButton, group.addField));
        group.listButton = listButton();
        break;
    }
    default:
        break;
    }
    // The meta key as object name lets a field's main control be found by name.
    if (group.control)
        group.control->setObjectName(field.metaKey);
    m_groups.push_back(group);
}

// Call this when the set of fields changes; it makes the controls but does not fill them, which is
// the work of showStates(). The groups are cleared before setWidget() because they point at
// controls that go with the old document, and setWidget() can cause a resize that would place
// them.
void CBUserDefinedTabView::showUserDefinedFields()
{
    m_groups.clear();
    // The old controls go with the old document view.
    auto* document = new QWidget;
    document->setObjectName(QStringLiteral("udfDocumentView"));
    // updatePosition() passes the document's height to the layout, so it starts out as high as the
    // viewport.
    document->resize(qMax(0, viewport()->width()), qMax(0, viewport()->height()));
    setWidget(document); // deletes the previous one
    // createGroup() parents the controls to m_document, so it must name the new widget before the
    // loop.
    m_document = document;
    m_controller.showUserDefinedFields();
    for (const UDFGroupState& state : m_controller.groups())
        createGroup(state);
    updatePosition(viewport()->width());
    // The window around the tab makes room for the fields' minimum.
    updateGeometry();
}

void CBUserDefinedTabView::placeGroup(Group& group, const UDFGroupGeometry& g)
{
    place(group.label, g.label);
    // The layout gives a checkbox list's table its own rectangle, scrollView, in place of the
    // usual control one.
    place(group.control, g.fieldType == CheckboxList ? g.scrollView : g.control);
    place(group.listButton, g.listButton);
    place(group.stepper, g.stepper);
    place(group.month, g.monthBox);
    place(group.day, g.dayBox);
    place(group.addField, g.addField);
    place(group.addButton, g.addButton);
}

// The types in the order of the groups; the layout's results come back in that order.
std::vector<int> CBUserDefinedTabView::fieldTypes() const
{
    std::vector<int> types;
    for (const UDFGroupState& state : m_controller.groups())
        types.push_back(state.field.fieldType);
    return types;
}

// Lays the fields out for the given width, moves the controls and then gives the document the size
// the layout asks for. Running to the shorter of the two lists covers a resize that arrives while
// the groups are being rebuilt.
void CBUserDefinedTabView::updatePosition(int width)
{
    if (!m_document)
        return;
    const UDFLayoutResult layout = UDFLayout::layout(fieldTypes(), width, m_document->height());
    for (size_t i = 0; i < layout.groups.size() && i < m_groups.size(); ++i)
        placeGroup(m_groups[i], layout.groups[i]);
    m_document->resize(qMax(0, layout.viewWidth), layout.viewHeight);
}

QSize CBUserDefinedTabView::minimumSizeHint() const
{
    const QSize base = QScrollArea::minimumSizeHint();
    const int needed = UDFLayout::minimumWidth(fieldTypes());
    // No minimum from the layout leaves the scroll area's own hint.
    if (needed == 0)
        return base;
    // Room for the vertical scroll bar is counted even while it is hidden, or its appearance would
    // cut into the fields. With 400 needed, no frame and a bar 16 wide, the hint is at least 416
    // wide.
    const int chrome = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    return {std::max(base.width(), needed + chrome), base.height()};
}

void CBUserDefinedTabView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The viewport's width is what the fields really have, without the frame and a visible scroll
    // bar.
    updatePosition(viewport()->width());
}

// Finds the field among the controller's groups and returns the controls at the same index. The
// pointer leads into m_groups and must not be kept across showUserDefinedFields(), which clears
// it.
const CBUserDefinedTabView::Group* CBUserDefinedTabView::groupFor(const QString& metaKey) const
{
    const auto& states = m_controller.groups();
    for (size_t i = 0; i < states.size() && i < m_groups.size(); ++i) {
        if (states[i].field.metaKey == metaKey)
            return &m_groups[i];
    }
    return nullptr;
}

QWidget* CBUserDefinedTabView::controlFor(const QString& metaKey) const
{
    const Group* group = groupFor(metaKey);
    return group ? group->control : nullptr;
}

// Fills the controls with m_filling set, so that moving a stepper to its value does not write a
// number back over the text just shown.
void CBUserDefinedTabView::showStates()
{
    m_filling = true;
    const bool multiple = m_controller.isEditingMultiple();
    auto& states = m_controller.groups();
    for (size_t i = 0; i < states.size() && i < m_groups.size(); ++i) {
        const UDFGroupState& state = states[i];
        Group& group = m_groups[i];
        if (group.line)
            group.line->setIsEditingMultipleValues(multiple);
        switch (state.field.fieldType) {
        case Text:
        case WholeNumber:
        case DecimalNumber:
            group.line->setText(state.text);
            if (group.stepper)
                group.stepper->setValue(int(model::Value(state.text).toInt()));
            break;
        case PickList:
            setComboText(group.combo, state.text);
            break;
        case Checkbox:
            // The user can choose the mixed state just where the group allows it. In `check`, 1 is
            // checked, -1 mixed and anything else unchecked.
            group.checkbox->setTristate(state.allowsMixed);
            group.checkbox->setCheckState(state.check == 1    ? Qt::Checked
                                          : state.check == -1 ? Qt::PartiallyChecked
                                                              : Qt::Unchecked);
            break;
        case Date:
            setComboText(group.combo, state.text);
            setComboText(group.month, state.month);
            setComboText(group.day, state.day);
            break;
        default:
            break;
        }
    }
    m_filling = false;
    // The checkbox lists wait until the loop is done, because showProxies() clears m_filling when
    // it ends and would leave the remaining controls unguarded.
    for (const UDFGroupState& state : states) {
        if (state.field.fieldType == CheckboxList)
            showProxies(state.tag);
    }
}

// The reverse of showStates(). The checks of a checkbox list are not read here, as each click has
// already gone to the controller; its add field is, so text typed but not yet added is passed on
// too.
void CBUserDefinedTabView::readStates()
{
    auto& states = m_controller.groups();
    for (size_t i = 0; i < states.size() && i < m_groups.size(); ++i) {
        UDFGroupState& state = states[i];
        const Group& group = m_groups[i];
        switch (state.field.fieldType) {
        case Text:
        case WholeNumber:
        case DecimalNumber:
        case PickList:
            // A pick list has both a combo and a line, the other three types just the line, so the
            // combo is tested first.
            state.text = group.combo ? comboText(group.combo) : group.line->text();
            // Tells the controller that the user chose to clear the value, which empty text alone
            // would not show.
            state.clear = group.line && group.line->isClearMultipleValuesSet();
            break;
        case Checkbox: {
            const Qt::CheckState check = group.checkbox->checkState();
            state.check = check == Qt::Checked ? 1 : check == Qt::PartiallyChecked ? -1 : 0;
            break;
        }
        case Date:
            state.text = comboText(group.combo);
            state.month = comboText(group.month);
            state.day = comboText(group.day);
            break;
        case CheckboxList:
            state.addText = group.addField->text();
            break;
        default:
            break;
        }
    }
}

CBUserDefinedTabView::PickListHold CBUserDefinedTabView::holdPickLists()
{
    PickListHold hold;
    const auto& states = m_controller.groups();
    for (size_t i = 0; i < states.size() && i < m_groups.size(); ++i) {
        if (states[i].field.fieldType != PickList || !m_groups[i].combo)
            continue;
        const QString& metaKey = states[i].field.metaKey;
        const QString text = m_groups[i].combo->currentText();
        // The id is looked up now, while the text still matches the list. If value 7, "Red", is
        // renamed "Crimson" in the manager, "Red" finds nothing afterwards, but 7 still does.
        hold.combos.push_back({metaKey, text, m_controller.pickListValueID(metaKey, text)});
    }
    hold.checks = m_controller.takeCheckboxLists();
    return hold;
}

// Undoes holdPickLists() once the manager has closed. Each field is found again by its meta key,
// and one that has gone is skipped.
void CBUserDefinedTabView::resumePickLists(const PickListHold& hold)
{
    m_controller.restoreCheckboxLists(hold.checks);
    for (const PickListHold::Shown& shown : hold.combos) {
        const Group* group = groupFor(shown.metaKey);
        if (!group || !group->combo)
            continue;
        // Refilling the emptied combo selects its first item, so the value is set after the names;
        // the id decides which name that is.
        group->combo->clear();
        group->combo->addItems(m_controller.pickListNames(shown.metaKey));
        setComboText(group->combo,
                     m_controller.pickListNameAfter(shown.metaKey, shown.id, shown.text));
    }
}

// Fills the table of the list with this tag from the controller's proxies, making every row anew.
// Groups without a table are passed over.
void CBUserDefinedTabView::showProxies(int tag)
{
    const auto& states = m_controller.groups();
    for (size_t i = 0; i < states.size() && i < m_groups.size(); ++i) {
        if (states[i].tag != tag || !m_groups[i].table)
            continue;
        QTableWidget* table = m_groups[i].table;
        // Setting items and their check states emits itemChanged, which would send each check back
        // to the controller as a click.
        m_filling = true;
        table->setRowCount(int(states[i].itemProxy.size()));
        for (size_t row = 0; row < states[i].itemProxy.size(); ++row) {
            const model::CBProxyItem& proxy = *states[i].itemProxy[row];
            auto* check = new QTableWidgetItem;
            check->setFlags(
                Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                (m_controller.isEditingMultiple() ? Qt::ItemIsAutoTristate : Qt::NoItemFlags));
            // When several records are edited, the user can also click a check back to the mixed
            // state.
            if (m_controller.isEditingMultiple())
                check->setFlags(check->flags() | Qt::ItemIsUserTristate);
            const int state = proxy.isChecked();
            check->setCheckState(state == 1    ? Qt::Checked
                                 : state == -1 ? Qt::PartiallyChecked
                                               : Qt::Unchecked);
            // The table owns its items and deletes the one it replaces.
            table->setItem(int(row), 0, check);
            auto* name = new QTableWidgetItem(proxy.DisplayName());
            name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            table->setItem(int(row), 1, name);
        }
        m_filling = false;
    }
}

} // namespace cv::userfields

#include "moc_CBUserDefinedTabView.cpp"
