/*
 * Turns a list of preference records into Qt widgets. addTo() walks the records in order, hands
 * each to the method for its kind and remembers the open group box, so that in-box records land
 * inside it. A control that edits a setting gets its own binding and shows the stored value first;
 * its handler reacts only to later changes, so building a page stores nothing. Handlers copy the
 * binding and action they need, which lets the builder go as soon as the page is built.
 */
#include "document/widgets/PrefPageBuilder.h"

#include "document/PrefBinding.h"
#include "document/PrefPropertyHost.h"
#include "document/widgets/PrefWindowServices.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace cv::document
{

using namespace Qt::StringLiterals;

namespace
{

constexpr int kGapHeight = 10;

// Without margins, a row starts at the same left edge as a check box placed directly in the page.
QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

PrefPageBuilder::PrefPageBuilder(const PrefWindowServices& services, LayoutViewFactory layoutViews)
    : m_services(services)
    , m_layoutViews(std::move(layoutViews))
{
}

QWidget* PrefPageBuilder::build(const std::vector<CBPrefMetadata>& records, QWidget* parent) const
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    addTo(layout, records);
    // Must stay the last item: both preferences windows insert their extra parts at count() - 1
    // and rely on finding the stretch there.
    layout->addStretch(1);
    return page;
}

void PrefPageBuilder::addTo(QBoxLayout* layout, const std::vector<CBPrefMetadata>& records) const
{
    // The layout must already be installed in a widget, which becomes the parent of the boxes and
    // controls made here.
    QWidget* owner = layout->parentWidget();
    // Null while no group is open. For a box, an in-box record, a plain record and another in-box
    // record, the first lands in the group, the second closes it, and the third goes on the page
    // too. A second box record starts a new group beside the first, never inside it.
    QBoxLayout* boxLayout = nullptr;
    for (const CBPrefMetadata& record : records) {
        if (record.type == PrefKind::Box) {
            auto* box = new QGroupBox(record.firstLabel(), owner);
            boxLayout = new QVBoxLayout(box);
            layout->addWidget(box);
            continue;
        }
        // An in-box record without an open box stands on the page rather than being lost.
        if (!record.inBox)
            boxLayout = nullptr;
        QBoxLayout* target = boxLayout ? boxLayout : layout;
        // A gap follows the same rule as a control: one that is not marked in-box has already
        // closed the group and adds its space to the page.
        if (record.type == PrefKind::Gap) {
            target->addSpacing(kGapHeight);
            continue;
        }
        // A null control is skipped without leaving space, as for a view name the factory does not
        // know.
        if (QWidget* widget =
                control(record, target->parentWidget() ? target->parentWidget() : owner))
            target->addWidget(widget);
    }
}

QWidget* PrefPageBuilder::control(const CBPrefMetadata& record, QWidget* parent) const
{
    // Boxes and gaps never get here from addTo(), which handles them itself. Without a default
    // label, a compiler can warn when a new kind has no case.
    switch (record.type) {
    case PrefKind::CheckBox:
        return checkBox(record, parent);
    case PrefKind::RadioGroup:
        return radioGroup(record, parent);
    case PrefKind::LabelAndPopup:
        return labelAndPopup(record, parent);
    case PrefKind::FolderChooser:
        return folderChooser(record, parent);
    case PrefKind::LayoutView:
        // For this kind the last label is the name of the view, not text to show.
        return m_layoutViews ? m_layoutViews(record.lastLabel(), parent) : nullptr;
    case PrefKind::PushButton:
        return pushButton(record, parent);
    case PrefKind::NumberField:
        return numberField(record, parent);
    case PrefKind::Note:
        return note(record, parent);
    case PrefKind::Box:
    case PrefKind::Gap:
        break;
    }
    return nullptr;
}

PrefBinding PrefPageBuilder::bindingFor(const CBPrefMetadata& record) const
{
    return PrefBinding(record.key(), record.negate, m_services.defaults, m_services.properties);
}

std::function<void()> PrefPageBuilder::actionFor(const CBPrefMetadata& record) const
{
    if (record.action.isEmpty())
        return {};
    // A name without an entry gives an empty function, the same answer as for a record without an
    // action, so callers test just once.
    return m_services.actions.value(record.action);
}

QWidget* PrefPageBuilder::checkBox(const CBPrefMetadata& record, QWidget* parent) const
{
    auto* box = new QCheckBox(record.firstLabel(), parent);
    box->setObjectName(record.key());
    PrefBinding binding = bindingFor(record);
    box->setChecked(binding.boolValue());
    QObject::connect(box, &QCheckBox::toggled, box,
                     [binding](bool on) mutable { binding.setBool(on); });
    return box;
}

QWidget* PrefPageBuilder::radioGroup(const CBPrefMetadata& record, QWidget* parent) const
{
    auto* group = new QWidget(parent);
    group->setObjectName(record.key());
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QButtonGroup(group);
    PrefBinding binding = bindingFor(record);
    // A stored value that matches no position leaves every button off.
    const qint64 stored = binding.integerValue();
    for (int i = 0; i < record.labels.size(); ++i) {
        auto* button = new QRadioButton(record.labels.at(i), group);
        // The button's id is the number that gets stored: choosing the second of three labels
        // stores 2.
        buttons->addButton(button, i + 1);
        button->setChecked(stored == i + 1);
        layout->addWidget(button);
    }
    // Sent for clicks only, not for setChecked() above, and also when the chosen button is clicked
    // again. The value is stored before the action runs, so the action can already read it.
    QObject::connect(buttons, &QButtonGroup::idClicked, group,
                     [binding, action = actionFor(record)](int position) mutable {
                         binding.setInteger(position);
                         if (action)
                             action();
                     });
    return group;
}

QWidget* PrefPageBuilder::labelAndPopup(const CBPrefMetadata& record, QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row);
    layout->addWidget(new QLabel(record.lastLabel(), row));
    auto* popup = new QComboBox(row);
    popup->setObjectName(record.key());
    layout->addWidget(popup);
    layout->addStretch(1);

    // The popup is filled only when there are exactly two content entries and a property host; the
    // second entry names the property that holds the list. Otherwise it stays empty.
    if (record.popupContent.size() == 2 && m_services.properties) {
        const QVariant content =
            m_services.properties->preferenceProperty(record.popupContent.at(1));
        popup->addItems(content.toStringList());
    }
    // Decides what is stored: with B chosen from A, B and C, either the text "B" or the position
    // 2.
    const bool byValue = record.keys.size() > 1 && record.keys.constFirst() == "selectedValue"_L1;
    PrefBinding binding = bindingFor(record);
    // Has to follow the filling, since adding items to an empty combo box selects the first one. A
    // text that is not in the list, or a stored position 0, gives -1 and clears that choice.
    if (byValue)
        popup->setCurrentIndex(popup->findText(binding.stringValue()));
    else
        popup->setCurrentIndex(int(binding.integerValue()) - 1);
    QObject::connect(popup, &QComboBox::activated, popup,
                     [binding, popup, byValue, action = actionFor(record)](int index) mutable {
                         if (byValue)
                             binding.setString(popup->itemText(index));
                         else
                             binding.setInteger(index + 1);
                         if (action)
                             action();
                     });
    return row;
}

QWidget* PrefPageBuilder::folderChooser(const CBPrefMetadata& record, QWidget* parent) const
{
    auto* chooser = new QWidget(parent);
    auto* layout = new QVBoxLayout(chooser);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new QLabel(record.lastLabel(), chooser));
    auto* row = new QHBoxLayout;
    auto* path = new QLineEdit(chooser);
    path->setObjectName(record.key());
    // The path cannot be typed; it changes only through the Browse handler below, which stores and
    // shows it together.
    path->setReadOnly(true);
    path->setPlaceholderText(QObject::tr("No folder chosen"));
    PrefBinding binding = bindingFor(record);
    path->setText(binding.stringValue());
    // Shows the start of a path too long for the field instead of its end.
    path->setCursorPosition(0);
    auto* browse = new QPushButton(QObject::tr("Browse"), chooser);
    browse->setObjectName(record.key() + "Browse"_L1);
    row->addWidget(path, 1);
    row->addWidget(browse);
    layout->addLayout(row);

    // Inside the handler, chooser is a copy of the services' folder function, not the widget of
    // the same name outside it.
    QObject::connect(
        browse, &QPushButton::clicked, chooser,
        [binding, path, chooser = m_services.chooseFolder, title = record.lastLabel()]() mutable {
            const QString folder =
                PrefWindowServices::chooseFolderWith(chooser, path->window(), title);
            // An empty answer keeps both the stored folder and the path shown.
            if (folder.isEmpty())
                return;
            binding.setString(folder);
            path->setText(folder);
        });
    return chooser;
}

QWidget* PrefPageBuilder::pushButton(const CBPrefMetadata& record, QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row);
    // The first label is the button's text, the second stands before it and the last of three or
    // more after it: "Open", "Log:", "now" reads as Log: [Open] now.
    if (record.labels.size() >= 2)
        layout->addWidget(new QLabel(record.labels.at(1), row));
    auto* button = new QPushButton(record.firstLabel(), row);
    button->setObjectName(record.action);
    const std::function<void()> action = actionFor(record);
    button->setEnabled(bool(action));
    if (!action)
        button->setToolTip(QObject::tr("Not available in this version"));
    layout->addWidget(button);
    if (record.labels.size() >= 3)
        layout->addWidget(new QLabel(record.lastLabel(), row));
    layout->addStretch(1);
    if (action)
        QObject::connect(button, &QPushButton::clicked, row, action);
    return row;
}

QWidget* PrefPageBuilder::numberField(const CBPrefMetadata& record, QWidget* parent) const
{
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row);
    // With two labels the first leads and the last trails; with one it leads.
    if (!record.labels.isEmpty())
        layout->addWidget(new QLabel(record.firstLabel(), row));
    // Every setting these fields edit counts something: days, or the next index number. A spin
    // box keeps text and negative numbers out of them.
    auto* field = new QSpinBox(row);
    field->setObjectName(record.key());
    // The range must come before the value: a new spin box stops at 99 and would cut a stored 250
    // down to that.
    field->setRange(0, std::numeric_limits<int>::max());
    PrefBinding binding = bindingFor(record);
    // Limits the 64-bit value before the cast, which could otherwise change it: -5 shows as 0, and
    // 3000000000 as 2147483647. The stored number itself stays as it is until the user edits the
    // field.
    field->setValue(
        int(std::clamp<qint64>(binding.integerValue(), 0, std::numeric_limits<int>::max())));
    field->setMinimumWidth(100);
    layout->addWidget(field);
    if (record.labels.size() >= 2)
        layout->addWidget(new QLabel(record.lastLabel(), row));
    layout->addStretch(1);
    // A spin box reports each keystroke by default, so typing 120 into an empty field stores 1,
    // then 12, then 120.
    QObject::connect(field, &QSpinBox::valueChanged, field,
                     [binding](int value) mutable { binding.setInteger(value); });
    return row;
}

QWidget* PrefPageBuilder::note(const CBPrefMetadata& record, QWidget* parent) const
{
    auto* text = new QLabel(record.lastLabel(), parent);
    // Without wrapping, one long note would force the whole page to its width.
    text->setWordWrap(true);
    return text;
}

} // namespace cv::document
