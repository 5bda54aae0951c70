/*
 * Builds a settings window with one control for each field the editor lists, filled from the
 * editor's current value. Controls are sorted by kind into pick lists, other values and date
 * switches. There is no OK step that gathers the values: each control's signal hands its change
 * straight to the editor while the window is open. Closing the window then commits a value still
 * being typed and has the editor synchronize.
 */
#include "editing/widgets/CBFieldDefaults.h"

#include "editing/FieldDefaultsEditor.h"
#include "editing/NewItemDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace cv
{

namespace
{

using Kind = FieldDefaultField::Kind;

// The special text replaces the minimum of the range, so 0 reads as "None": an unset number and a
// stored 0 look alike here.
QSpinBox* numberBox(int maximum, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setSpecialValueText(QStringLiteral("None"));
    return box;
}

} // namespace

CBFieldDefaults::CBFieldDefaults(FieldDefaultsEditor& editor, QWidget* parent)
    : CBWindowController(parent)
    , m_editor(editor)
{
    setWindowTitle(QStringLiteral("Field Defaults"));

    auto* intro = new QLabel(QStringLiteral("New comics get these values in the fields that "
                                            "are still empty when they are added."),
                             this);
    intro->setWordWrap(true);

    auto* lists = new QGroupBox(QStringLiteral("Pick Lists"), this);
    auto* listForm = new QFormLayout(lists);
    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    auto* valueForm = new QFormLayout(values);
    // Has no parent until the Dates group takes it over below, which also moves the switches added
    // meanwhile into that group.
    auto* switches = new QVBoxLayout;
    for (const FieldDefaultField& field : m_editor.fields()) {
        QWidget* control = makeControl(field);
        if (control)
            control->setObjectName(field.defaultsKey);
        m_controls.insert(field.defaultsKey, control);
        // A date switch carries its label as its own check box text, so it goes in without a form
        // label; the other kinds get theirs from the row.
        if (field.kind == Kind::TodaySwitch)
            switches->addWidget(control);
        else if (field.kind == Kind::PickList)
            listForm->addRow(field.label + QLatin1Char(':'), control);
        else
            valueForm->addRow(field.label + QLatin1Char(':'), control);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(values);
    auto* dates = new QGroupBox(QStringLiteral("Dates"), this);
    dates->setLayout(switches);
    right->addWidget(dates);
    right->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addWidget(lists, 3);
    columns->addLayout(right, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as rejected().
    connect(buttons, &QDialogButtonBox::rejected, this, &CBFieldDefaults::cancelWindow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(columns);
    layout->addWidget(buttons);
}

// Each case sets the stored value before it connects the signal, so that filling a control does
// not write back to the editor.
QWidget* CBFieldDefaults::makeControl(const FieldDefaultField& field)
{
    // The lambdas outlive this call, so they capture a copy of the key and not the `field`
    // reference.
    const QString key = field.defaultsKey;
    switch (field.kind) {
    case Kind::PickList: {
        auto* combo = new QComboBox(this);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The blank first entry lets the user go back to having no default text.
        combo->addItem(QString());
        combo->addItems(m_editor.pickListValues(field.lookupEntity));
        // The completer exists only because the combo was made editable above.
        combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        combo->setMinimumContentsLength(16);
        // As the combo is editable, a stored text that is missing from the list still shows.
        combo->setCurrentText(m_editor.text(key));
        // Typing stores when the field is left; choosing from the list stores at once.
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                [this, key, combo] { m_editor.setText(key, combo->currentText()); });
        connect(combo, &QComboBox::activated, this,
                [this, key, combo] { m_editor.setText(key, combo->currentText()); });
        return combo;
    }
    case Kind::Count:
    case Kind::Rating: {
        auto* box = numberBox(field.kind == Kind::Rating ? 10 : 999, this);
        box->setValue(m_editor.number(key));
        // Fires while typing too: entering 12 stores 1, then 12.
        connect(box, &QSpinBox::valueChanged, this,
                [this, key](int value) { m_editor.setNumber(key, value); });
        return box;
    }
    case Kind::Flag: {
        auto* box = new QCheckBox(this);
        box->setChecked(m_editor.flag(key));
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool on) { m_editor.setFlag(key, on); });
        return box;
    }
    case Kind::CollectionStatus: {
        auto* combo = new QComboBox(this);
        combo->addItem(QStringLiteral("None"), -1);
        const QStringList titles = collectionStatusTitles();
        for (int status = 0; status < titles.size(); ++status)
            combo->addItem(titles.at(status), status);
        // The search goes by data because "None" shifts the rows: status 0 sits at index 1, and -1
        // at index 0. A status that isn't listed gives index -1, which leaves the combo blank.
        combo->setCurrentIndex(combo->findData(m_editor.collectionStatus()));
        connect(combo, &QComboBox::currentIndexChanged, this,
                [this, combo] { m_editor.setCollectionStatus(combo->currentData().toInt()); });
        return combo;
    }
    case Kind::TodaySwitch: {
        auto* box = new QCheckBox(field.label, this);
        box->setChecked(m_editor.flag(key));
        connect(box, &QCheckBox::toggled, this,
                [this, key](bool on) { m_editor.setFlag(key, on); });
        return box;
    }
    }
    return nullptr;
}

void CBFieldDefaults::done(int code)
{
    // Every way out ends here: a value still being typed is stored, then all reach the disk.
    commitEdits();
    // A typed pick-list text reaches the editor only when its field finishes editing, so
    // synchronizing before the commit would miss it.
    m_editor.synchronize();
    CBWindowController::done(code);
}

} // namespace cv

#include "moc_CBFieldDefaults.cpp"
