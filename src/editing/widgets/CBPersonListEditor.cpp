/*
 * Edits the creators or the characters of one owner: a combo box for adding people by name above a
 * table of the present ones. The rows are proxies held by a ProxyRows object, and the table model
 * is handed a new list of them after a change. Setting an owner starts the rows and enables
 * adding; commit and removeAdded then pass the outcome on to the rows. Typing in the box arrives
 * through notifications, while buttons and table clicks come as signals. Emptying the lists of
 * many owners works on the records directly, without the proxies.
 */
#include "editing/widgets/CBPersonListEditor.h"

#include "editing/LazyPersonList.h"
#include "editing/PersonTableModel.h"
#include "editing/ProxyRows.h"
#include "editing/widgets/CBClearableTableView.h"
#include "editing/widgets/CBPersonCellDelegate.h"
#include "editing/widgets/CBPersonEditor.h"
#include "model/core/ClassInfo.h"
#include "model/core/NotificationCenter.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBBaseBookCollectible.h"
#include "model/entities/CBPerson.h"
#include "ui/CBLazyComboBox.h"
#include "ui/PersonComboNotifications.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace cv
{
namespace
{

// The role a credit added with the button gets: the first role, writer.
constexpr qint64 kAddButtonRole = 1;
// The column edited after an add: the role of a credit, the name of a character.
constexpr int kFirstDetailColumn = 2;

QString typedText(const model::Notification& note)
{
    return note.userInfo.value(QString::fromLatin1(PersonComboNotifications::kTypedText))
        .toString();
}

} // namespace

CBPersonListEditor::CBPersonListEditor(Kind kind, model::ObjectContext& context,
                                       model::NotificationCenter& notifications,
                                       const QStringList& roles, QWidget* parent, QString tableName)
    : QWidget(parent)
    , m_kind(kind)
    , m_context(context)
{
    const bool credits = kind == Kind::Credits;
    // The kind picks three names together: the proxy class, the owner's list and the record class.
    // The list name has to agree with relationKey(), which removeAll() uses.
    m_rows =
        credits ? std::make_unique<ProxyRows>(QStringLiteral("CBComicProxyCreator"),
                                              QStringLiteral("Creators"), QStringLiteral("Creator"))
                : std::make_unique<ProxyRows>(QStringLiteral("CBComicProxyCharacter"),
                                              QStringLiteral("Characters"),
                                              QStringLiteral("Character"));
    m_persons = std::make_unique<LazyPersonList>(
        context, credits ? QStringLiteral("CreditPerson") : QStringLiteral("CharacterPerson"));
    m_box = new CBLazyComboBox(notifications, this);
    if (tableName.isEmpty())
        tableName = credits ? QStringLiteral("editableCreatorTable")
                            : QStringLiteral("editableCharacterTable");
    // Derived from the table's name, so "editableCreatorTable" gives "editableCreatorComboBox",
    // and a caller's own table name carries over to the box in the same way.
    m_box->setObjectName(
        QString(tableName).replace(QStringLiteral("Table"), QStringLiteral("ComboBox")));
    m_add = new QPushButton(credits ? tr("Add Writer") : tr("Add Character"), this);
    // A click must leave the focus in the box: the box forgets its text when it loses the
    // focus, and the button adds the name it holds.
    m_add->setFocusPolicy(Qt::TabFocus);
    m_add->setObjectName(credits ? QStringLiteral("addCreatorButton")
                                 : QStringLiteral("addCharacterButton"));
    connect(m_add, &QPushButton::clicked, this, &CBPersonListEditor::add);
    m_edit = new QPushButton(credits ? tr("Edit Creator...") : tr("Edit Character..."), this);
    m_edit->setObjectName(credits ? QStringLiteral("editCreatorButton")
                                  : QStringLiteral("editCharacterButton"));
    connect(m_edit, &QPushButton::clicked, this, [this] { editRow(selectedRow()); });

    // The last text is the context's address in hexadecimal: models over the same context get the
    // same text, and two contexts alive at once get different ones.
    m_model = new PersonTableModel(credits ? PersonColumns::creditColumnKeys()
                                           : PersonColumns::characterColumnKeys(),
                                   tableName, QString::number(quintptr(&context), 16), this);
    m_table = new CBEditableTableView(this);
    m_table->setObjectName(tableName);
    m_table->setModel(m_model);
    // A view does not own its delegate, so the table is made its parent to have it deleted along
    // with the table.
    auto* cells = new CBPersonCellDelegate(*m_model, &context, roles, m_table);
    m_table->setItemDelegate(cells);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("personListMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_message->hide();
    connect(cells, &CBPersonCellDelegate::notInList, this, [this](const QString& typed) {
        m_message->setText(
            tr("\"%1\" is not one of the roles; the credit keeps its role.").arg(typed));
        m_message->show();
    });
    // What was said is about the edit that went wrong: the next change of the list, or the
    // next name typed into the box, leaves it behind.
    connect(m_model, &QAbstractItemModel::dataChanged, m_message, &QLabel::hide);
    connect(m_model, &QAbstractItemModel::modelReset, m_message, &QLabel::hide);
    connect(m_box, &QComboBox::editTextChanged, m_message, &QLabel::hide);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setDragEnabled(true);
    m_table->setAcceptDrops(true);
    m_table->setDropIndicatorShown(true);
    m_table->setDragDropMode(QAbstractItemView::DragDrop);
    m_table->setDefaultDropAction(Qt::MoveAction);
    m_table->verticalHeader()->hide();
    // The provider looks only at the column, so all cells of a column share one edit type. Columns
    // that are neither buttons, dates nor without an editor count as text fields.
    m_table->setEditTypeProvider([this](int column, int) {
        using PersonColumns::EditType;
        switch (m_model->columnAt(column).editType) {
        case EditType::None:
            return QString();
        case EditType::Button:
            return CBEditableTableView::editableButton();
        case EditType::DateField:
            return CBEditableTableView::editableDateField();
        default:
            return QStringLiteral("editableTextField");
        }
    });
    // Narrow columns get 24 pixels and the rest 110: a maximum width of 20 gives 24, one of 21
    // already gives 110.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_table->setColumnWidth(column, m_model->columnAt(column).maxWidth <= 20 ? 24 : 110);

    connect(
        m_table, &CBEditableTableView::buttonCellClicked, this, [this](const QModelIndex& index) {
            const PersonColumns::Column column = m_model->columnAt(index.column());
            // A click may name a row past the end of the list, and at() below requires a valid
            // position.
            if (index.row() >= m_model->rows().size())
                return;
            // An installed lookup replaces the person editor: it receives the column's button tag
            // and the row's display name, and no editor opens.
            if (!m_editLookup) {
                editRow(index.row());
                return;
            }
            m_editLookup(column.buttonTag,
                         m_model->rows().at(index.row())->valueForKey(u"DisplayName").toString());
        });
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // One click in the remove column takes the row out at once; clicks in other columns do
        // nothing here.
        if (index.column() == m_model->removeColumn())
            removeRow(index.row());
    });

    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(credits ? tr("Creator:") : tr("Character:"), this));
    entry->addWidget(m_box, 1);
    entry->addWidget(m_add);
    entry->addWidget(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(entry);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_message);

    // The box lists matching persons while typing and adds the person when editing ends.
    m_observers.push_back(notifications.addObserver(
        QString::fromLatin1(PersonComboNotifications::kTyped),
        [this](const model::Notification& note) {
            m_box->clear();
            // The text to match is taken from the notification, not from the box, whose list was
            // cleared just before.
            m_box->addItems(m_persons->typed(typedText(note)));
        },
        m_box));
    m_observers.push_back(notifications.addObserver(
        QString::fromLatin1(PersonComboNotifications::kEndEditing),
        [this](const model::Notification&) {
            // add() empties the box, so an end of editing that follows an add finds no text and
            // does not add the person twice.
            if (!m_box->currentText().isEmpty())
                add();
        },
        m_box));
}

CBPersonListEditor::~CBPersonListEditor() = default;

QString CBPersonListEditor::relationKey() const
{
    return m_kind == Kind::Credits ? QStringLiteral("Creators") : QStringLiteral("Characters");
}

// Without an owner the box and the add button are disabled and the rows are ended, so the table
// becomes a view of whatever m_rows then holds.
void CBPersonListEditor::setOwner(model::Object* owner)
{
    m_owner = owner;
    m_box->setEnabled(owner != nullptr);
    m_add->setEnabled(owner != nullptr);
    if (owner)
        m_rows->begin({owner});
    else
        m_rows->end();
    reload();
}

void CBPersonListEditor::commit(const CBApplicationDelegate& metadata)
{
    m_rows->commit(metadata);
}

void CBPersonListEditor::removeAdded()
{
    m_rows->removeAdded();
    reload();
}

// The model receives plain pointers in the order of m_rows, and editRow() and removeRow() look a
// table row up in m_rows by the same number. A change to the rows must therefore be followed by
// this call, or the two would drift apart.
void CBPersonListEditor::reload()
{
    QList<model::Reflectable*> rows;
    for (model::CBProxyItem* proxy : m_rows->rows())
        rows.append(proxy);
    m_model->setRows(rows);
}

// Turns the name in the box into a row in four steps: find or make the person, add a proxy, link
// the person to the proxy's records, then open the new row for editing. A blank name or a missing
// owner ends it before anything is made.
void CBPersonListEditor::add()
{
    const QString name = m_box->currentText().trimmed();
    if (name.isEmpty() || !m_owner)
        return;
    const bool credits = m_kind == Kind::Credits;
    const QString personKey =
        credits ? QStringLiteral("CreditPerson") : QStringLiteral("CharacterPerson");
    bool made = false;
    // Looks the person up by display name, so a known name reuses the existing person. `made`
    // tells the two cases apart, and a person that already existed keeps its first and last name
    // as they are.
    model::Object* person = model::CBItem::objectWithEntityNameAndProperty(
        personKey, QStringLiteral("DisplayName"), model::Value(name), m_context, &made);
    // A person made here gets first and last name (and a character its alias) from the name,
    // as the pick-list manager splits them, so it sorts by its last name like one made there.
    if (auto* naming = dynamic_cast<model::CBPerson*>(person); naming && made)
        naming->generateFieldsFromDisplayName();
    model::CBItem::PropertyValues values;
    // Only credits carry a role; a new character starts without preset values.
    if (credits)
        values.emplace_back(QStringLiteral("RoleID"), model::Value(kAddButtonRole));
    model::CBProxyItem* proxy = m_rows->add(std::move(values), m_context);
    if (!proxy)
        return;
    // A proxy can manage several records, and all of them must point to the person, not just the
    // first.
    for (model::Reflectable* record : proxy->managedItems())
        record->setValueForKey(personKey, model::Value(static_cast<model::Reflectable*>(person)));
    reload();
    // The text goes before the focus does: when setFocus() below ends the editing in the box, the
    // observer sees an empty text.
    m_box->clearEditText();
    // The position is searched for after the reload, because only then does the model contain the
    // new proxy.
    const QModelIndex detail =
        m_model->index(int(m_model->rows().indexOf(proxy)), kFirstDetailColumn);
    m_table->setFocus();
    m_table->setCurrentIndex(detail);
    m_table->edit(detail);
}

// Goes by the current cell, not by the selection. With no current cell the answer is -1, and
// editRow() then depends on m_rows->at() finding no proxy for it.
int CBPersonListEditor::selectedRow() const
{
    const QModelIndex current = m_table->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Opens the editor for the person of the row's first record. The answer is nullptr when the row
// has no proxy, the proxy has no records or the first record has no person.
CBPersonEditor* CBPersonListEditor::editRow(int row)
{
    model::CBProxyItem* proxy = m_rows->at(row);
    if (!proxy || proxy->managedItems().isEmpty())
        return nullptr;
    const QString personKey = m_kind == Kind::Credits ? QStringLiteral("CreditPerson")
                                                      : QStringLiteral("CharacterPerson");
    auto* person = dynamic_cast<model::Object*>(
        proxy->managedItems().first()->valueForKey(personKey).toObject());
    if (!person)
        return nullptr;
    auto* editor = new CBPersonEditor(*person, this);
    // The editor deletes itself when closed, so the returned pointer is good only while the window
    // is open.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    // The rows read the person's names: a renamed person shows its new name.
    connect(editor, &QDialog::finished, this, [this](int) { reload(); });
    // open() returns at once, unlike exec(); the rest happens in the finished handler, which
    // reloads after Cancel as well as after OK.
    editor->open();
    return editor;
}

void CBPersonListEditor::removeRow(int row)
{
    if (model::CBProxyItem* proxy = m_rows->at(row))
        m_rows->remove(proxy);
    reload();
}

// Has a fast way and a general one. If all owners share the very same to-many relationship, its
// members are deleted through that relationship; otherwise the records are collected owner by
// owner and deleted together.
void CBPersonListEditor::removeAll(const std::vector<model::Object*>& owners)
{
    // By the relationship itself, so that the context need not read the lists it empties: the
    // records of thousands of comics are not made only to be deleted.
    const QString key = relationKey();
    const model::PropertyInfo* relation = nullptr;
    const model::ClassInfo* lastClass = nullptr;
    // No owners means not alike, so the fast way is skipped and `relation` is not read while null.
    // The general way then ends with an empty list.
    bool alike = !owners.empty();
    for (const model::Object* owner : owners) {
        // Neighbouring owners of one class are checked once, so 3,000 comics of the same class
        // cost a single lookup.
        if (&owner->classInfo() == lastClass)
            continue;
        lastClass = &owner->classInfo();
        const model::PropertyInfo* named = owner->propertyNamed(key);
        relation = relation ? relation : named;
        // Compares the property descriptions by address. For owners of classes A, A, B, the first
        // sets `relation`, the second is skipped, and B fails the test if it has no such property
        // or a description of its own.
        alike = alike && named && named == relation;
    }
    // `relation` cannot be null here: the first owner is always looked up, and `alike` stays true
    // only if that found a property.
    if (alike && relation->kind == model::PropertyKind::ToMany) {
        m_context.deleteAllMembersForGood(owners, *relation);
        return;
    }
    // All records are gathered before the first is deleted, so no owner's list changes while it is
    // being walked. Values that are not model objects are passed over.
    std::vector<model::Object*> records;
    for (model::Object* owner : owners) {
        for (model::Reflectable* value : owner->valueForKey(relationKey()).toObjects()) {
            if (auto* record = dynamic_cast<model::Object*>(value))
                records.push_back(record);
        }
    }
    m_context.deleteObjectsForGood(records);
}

} // namespace cv

#include "moc_CBPersonListEditor.cpp"
