/*
 * Builds a form from a table of property keys, filled with the person's present values, and writes
 * back on OK only what differs. Nothing reaches the person while typing, so Cancel has nothing to
 * undo here. The entity name decides the title and whether the alias is shown.
 */
#include "editing/widgets/CBPersonEditor.h"

#include "model/core/Object.h"
#include "model/entities/CBPerson.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv
{
namespace
{

// The key does three jobs: it names the person's property, the line edit's object name and its
// entry in m_fields.
struct PersonField {
    const char* key;
    const char* label;
};

constexpr PersonField kFields[] = {
    {"DisplayName", QT_TRANSLATE_NOOP("CBPersonEditor", "Name:")},
    {"FirstName", QT_TRANSLATE_NOOP("CBPersonEditor", "First Name:")},
    {"LastName", QT_TRANSLATE_NOOP("CBPersonEditor", "Last Name:")},
    {"Alias", QT_TRANSLATE_NOOP("CBPersonEditor", "Alias:")},
    {"URL", QT_TRANSLATE_NOOP("CBPersonEditor", "Web Address:")},
};

} // namespace

CBPersonEditor::CBPersonEditor(model::Object& person, QWidget* parent)
    : CBWindowController(parent)
    , m_person(person)
{
    setObjectName(QStringLiteral("editCharacterPanel"));
    const bool character = person.entityName() == u"CharacterPerson";
    setWindowTitle(character ? tr("Edit Character") : tr("Edit Creator"));
    auto* form = new QFormLayout;
    for (const PersonField& field : kFields) {
        const QString key = QString::fromLatin1(field.key);
        // Only characters have an alias.
        if (key == u"Alias" && !character)
            continue;
        auto* line = new QLineEdit(person.valueForKey(key).toString(), this);
        line->setObjectName(key);
        form->addRow(tr(field.label), line);
        // The hash has no order of its own, so this list keeps the display order and drives the
        // loop in commitWindow().
        m_keys.append(key);
        m_fields.insert(key, line);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBPersonEditor::commitWindow);
    connect(buttons, &QDialogButtonBox::rejected, this, &CBPersonEditor::cancelWindow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CBPersonEditor::commitWindow()
{
    bool namesChanged = false;
    for (const QString& key : std::as_const(m_keys)) {
        const QString text = m_fields.value(key)->text();
        // A person needs a name; an emptied one keeps the person's own.
        if (key == u"DisplayName" && text.trimmed().isEmpty())
            continue;
        // Unchanged texts are not written, so pressing OK without an edit sets no value and leaves
        // the sort name alone.
        if (m_person.valueForKey(key).toString() == text)
            continue;
        // An emptied field is stored as a default Value rather than as an empty string.
        m_person.setValueForKey(key, text.isEmpty() ? model::Value() : model::Value(text));
        // The web address is the one field that does not call for a new sort name.
        namesChanged = namesChanged || key != u"URL";
    }
    // Done after the loop so that the sort name is built from the complete set of new names, not
    // from a half-written one.
    if (auto* person = dynamic_cast<model::CBPerson*>(&m_person); person && namesChanged)
        person->updateSortName();
    CBWindowController::commitWindow();
}

} // namespace cv

#include "moc_CBPersonEditor.cpp"
