/*
 * Holds working copies of the user-defined fields while they are edited and writes them back in
 * one save. loadUserDefinedFields fills m_copies from the registry; edits change the copies, and
 * reload sorts and renumbers them and rebuilds m_rows, the outline, whose rows refer to m_copies
 * and m_groups by index. Row numbers and pointers obtained before a reload may therefore mean
 * another field after it. On closing, the user is asked first; saveUserDefinedFields then updates
 * the stored definitions, rewrites the items' values, removes deleted fields and calls
 * saveDocument last.
 */
#include "userfields/CBUserDefinedFieldsController.h"

#include "document/UserDefaults.h"
#include "folders/UserDefinedFieldRemoval.h"
#include "foundation/Alerts.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBUserDefinedField.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "registry/UserDefinedFieldRegistry.h"

#include <algorithm>

namespace cv::userfields
{
namespace
{

// The first list type of a ";"-joined text.
int firstListType(const QString& lists)
{
    // "1;2" gives 1; an empty text gives 0.
    return lists.section(u';', 0, 0).trimmed().toInt();
}

} // namespace

CBUserDefinedFieldsController::CBUserDefinedFieldsController(Setup setup, QObject* parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
}

// --- Copies and the outline -----------------------------------------------------------------

QString CBUserDefinedFieldsController::listTypeName(int listType) const
{
    return listType == UserDefinedListType::Sections ? QStringLiteral("Story") : m_setup.itemName;
}

// With list types 1 and 2 the order is the "1;2" fields, then "1", then "2", which is also the
// order of the groups in the outline. Position only decides within such a block, so callers may
// set a fieldIndex without regard to the other blocks. Copies with equal positions keep their
// present order because the sort is stable.
void CBUserDefinedFieldsController::sortCopies(
    std::vector<CBUserDefinedFieldDefinition>& copies) const
{
    // More list types first; among fields of one list type the lower type first; then position.
    std::stable_sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
        if (a.listTypeCount() != b.listTypeCount())
            return a.listTypeCount() > b.listTypeCount();
        if (a.listTypeCount() == 1 &&
            firstListType(a.tableViewTypes) != firstListType(b.tableViewTypes))
            return firstListType(a.tableViewTypes) < firstListType(b.tableViewTypes);
        return a.fieldIndex < b.fieldIndex;
    });
}

void CBUserDefinedFieldsController::loadUserDefinedFields()
{
    // Drops the working copies together with their unsaved edits, so this is a fresh start and not
    // a refresh.
    m_copies.clear();
    m_groups.clear();
    const auto fields = m_setup.registry.userDefinedFields();
    for (const UserDefinedFieldDefinition& field : *fields) {
        CBUserDefinedFieldDefinition copy;
        copy.field = field;
        copy.fieldName = field.fieldName;
        copy.fieldType = field.fieldType;
        copy.tableViewTypes = field.tableViewTypes;
        copy.defaultValue = field.defaultValue;
        copy.metaKey = field.metaKey;
        copy.fieldIndex = field.fieldIndex;
        m_copies.push_back(copy);
    }
    // Groups exist only when there are two list types. With types 1 and 2 their texts are "1;2",
    // "1" and "2"; reload compares a copy's whole text with these, so the separator and the order
    // of the numbers matter.
    if (m_setup.listTypes.size() >= 2) {
        const int first = m_setup.listTypes.at(0);
        const int second = m_setup.listTypes.at(1);
        const auto group = [](const QString& name, const QString& lists, int number) {
            CBUserDefinedFieldDefinition g;
            g.fieldName = name;
            g.fieldType = CBUserDefinedFieldDefinition::kGroupType;
            g.tableViewTypes = lists;
            g.fieldIndex = number;
            return g;
        };
        m_groups.push_back(
            group(QStringLiteral("%1 + %2").arg(listTypeName(first), listTypeName(second)),
                  QStringLiteral("%1;%2").arg(first).arg(second), 1));
        m_groups.push_back(group(listTypeName(first), QString::number(first), 2));
        m_groups.push_back(group(listTypeName(second), QString::number(second), 3));
    }
    reload();
}

// Has to follow each change to the size, order, list types or deleted marks of m_copies, because
// m_rows holds plain indices into it. It may move copies within the vector, so references and
// indices taken before the call must not be used after it.
void CBUserDefinedFieldsController::reload()
{
    sortCopies(m_copies);
    // Turns whatever positions the edits left, such as the doubled ones of a drop, back into 0, 1,
    // 2 and so on. Afterwards a copy's fieldIndex equals its index in m_copies, deleted copies
    // included.
    for (size_t i = 0; i < m_copies.size(); ++i)
        m_copies[i].fieldIndex = qint64(i);
    m_rows.clear();
    // Without groups the outline is a flat list of the fields whose list types are exactly "1".
    // Deleted copies get no row in either form but stay in m_copies, since the save needs them.
    if (m_groups.empty()) {
        for (size_t i = 0; i < m_copies.size(); ++i) {
            if (!m_copies[i].deleted && m_copies[i].tableViewTypes == u"1")
                m_rows.push_back({int(i), -1});
        }
    } else {
        for (size_t g = 0; g < m_groups.size(); ++g) {
            // The header row has copy -1, which is how the editing methods recognise it and refuse
            // it. It is added even when the group has no members.
            m_rows.push_back({-1, int(g)});
            for (size_t i = 0; i < m_copies.size(); ++i) {
                if (!m_copies[i].deleted &&
                    m_copies[i].tableViewTypes == m_groups[g].tableViewTypes)
                    m_rows.push_back({int(i), int(g)});
            }
        }
    }
    emit changed();
}

// Answers a field's copy or a group's row, so callers that need a field must check isGroup. The
// pointer goes into one of the vectors and should not be kept across an edit; a row out of range
// gives nullptr.
const CBUserDefinedFieldDefinition* CBUserDefinedFieldsController::definitionAt(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return nullptr;
    const Row& r = m_rows[size_t(row)];
    return r.copy >= 0 ? &m_copies[size_t(r.copy)] : &m_groups[size_t(r.group)];
}

int CBUserDefinedFieldsController::rowOfCopy(size_t copy) const
{
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].copy == int(copy))
            return int(r);
    }
    // Reached for a copy that has no row, such as a deleted one or one whose list types match no
    // group.
    return -1;
}

QString CBUserDefinedFieldsController::previewTitle() const
{
    const QString header = m_setup.defaults.stringValue(kHeaderTitleKey);
    return QStringLiteral("Preview of \"%1\" tab")
        .arg(header.isEmpty() ? QStringLiteral("User Defined") : header);
}

QString CBUserDefinedFieldsController::tabTitle() const
{
    // With fewer than two list types there is one tab, titled by the header setting; with two,
    // each tab takes the name of its list type.
    if (m_setup.listTypes.size() < 2) {
        const QString header = m_setup.defaults.stringValue(kHeaderTitleKey);
        return header.isEmpty() ? QStringLiteral("User Defined") : header;
    }
    return listTypeName(m_setup.listTypes.at(0));
}

QString CBUserDefinedFieldsController::tabSubCollectibleTitle() const
{
    return m_setup.listTypes.size() < 2 ? QString() : listTypeName(m_setup.listTypes.at(1));
}

bool CBUserDefinedFieldsController::hasChanges() const
{
    return std::any_of(m_copies.begin(), m_copies.end(),
                       [](const auto& copy) { return copy.isChanged(); });
}

std::vector<const CBUserDefinedFieldDefinition*>
CBUserDefinedFieldsController::previewFields(int listType) const
{
    std::vector<const CBUserDefinedFieldDefinition*> shown;
    for (const CBUserDefinedFieldDefinition& copy : m_copies) {
        // A field with the lists "1;2" appears in the previews of both types. The pointers go into
        // m_copies and last only until the copies are next changed.
        if (!copy.deleted && copy.hasTableViewType(listType))
            shown.push_back(&copy);
    }
    return shown;
}

// --- Questions ---------------------------------------------------------------------------------

bool CBUserDefinedFieldsController::warnings(const QString& key) const
{
    return m_setup.defaults.boolValue(key);
}

CheckboxAnswer CBUserDefinedFieldsController::askCheckbox(const QString& title,
                                                          const QString& message,
                                                          const QString& key)
{
    CheckboxAnswer answer;
    // Without a callback nobody is asked, and the default-constructed answer counts for both the
    // result and the stored setting.
    if (m_setup.askWithCheckbox)
        answer = m_setup.askWithCheckbox(title, message);
    // The setting is the opposite of "Do not show this message again", whatever was answered.
    m_setup.defaults.setValue(key, !answer.checked);
    return answer;
}

// --- Editing -----------------------------------------------------------------------------------

int CBUserDefinedFieldsController::addField(int fieldType, int selectedRow)
{
    CBUserDefinedFieldDefinition copy;
    copy.fieldType = fieldType;
    copy.fieldName = QStringLiteral("New Field");
    copy.added = true;
    // Existing positions run from 0 to size - 1, so this one puts the new field last within its
    // block.
    copy.fieldIndex = qint64(m_copies.size());
    // The selected row may be a field or a group header; both carry list types, so the new field
    // joins the selected group. This must be read before push_back, which can move the vector's
    // storage and leave the pointer dangling.
    const CBUserDefinedFieldDefinition* selected = definitionAt(selectedRow);
    copy.tableViewTypes = selected ? selected->tableViewTypes : QStringLiteral("1");
    m_copies.push_back(copy);
    const size_t added = m_copies.size() - 1;
    // Sorting moves the copy; find it again by its mark.
    m_copies[added].metaKey = QStringLiteral("\x01new");
    reload();
    for (size_t i = 0; i < m_copies.size(); ++i) {
        if (m_copies[i].metaKey == u"\x01new") {
            // The mark must not outlive this call: the key stays empty until the save generates
            // the real one.
            m_copies[i].metaKey.clear();
            return rowOfCopy(i);
        }
    }
    return -1;
}

int CBUserDefinedFieldsController::removeField(int row)
{
    // Group headers cannot be removed. The result is the field's row only when the user declines;
    // otherwise it is -1.
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].copy < 0)
        return -1;
    const size_t index = size_t(m_rows[size_t(row)].copy);
    CBUserDefinedFieldDefinition& copy = m_copies[index];
    // A field that was never stored has nothing to clean up at save time, so its copy is simply
    // erased. That shifts the indices behind it, and the reload has to follow at once.
    if (copy.added && !copy.field) {
        m_copies.erase(m_copies.begin() + qsizetype(index));
        reload();
        return -1;
    }
    if (warnings(kDeleteWarningKey)) {
        const CheckboxAnswer answer = askCheckbox(
            QStringLiteral("Delete Field"),
            QStringLiteral("Deleting a field could cause data loss. Continue?"), kDeleteWarningKey);
        if (!answer.ok) {
            reload();
            return row;
        }
    }
    // A stored field is only marked here. Its copy keeps the metaKey by which the save finds the
    // definition and the items' values.
    copy.deleted = true;
    copy.added = false;
    copy.fieldIndex = -1;
    reload();
    return -1;
}

int CBUserDefinedFieldsController::moveFieldUp(int row)
{
    if (row <= 0 || row >= int(m_rows.size()))
        return row;
    const Row here = m_rows[size_t(row)];
    const Row above = m_rows[size_t(row - 1)];
    // A header on either side stops the move, so a field does not leave its group this way;
    // changing groups is left to dropOnGroup.
    if (here.copy < 0 || above.copy < 0 || m_copies[size_t(here.copy)].fieldIndex == 0)
        return row;
    // The two neighbours trade places: with the upper one at 4 and this one at 5, they become 5
    // and 4, and the sort in reload puts this field first.
    m_copies[size_t(here.copy)].fieldIndex -= 1;
    m_copies[size_t(above.copy)].fieldIndex += 1;
    reload();
    return row - 1;
}

int CBUserDefinedFieldsController::moveFieldDown(int row)
{
    if (row < 0 || row + 1 >= int(m_rows.size()))
        return row;
    const Row here = m_rows[size_t(row)];
    const Row below = m_rows[size_t(row + 1)];
    // The mirror of moveFieldUp: the header of the next group, or the end of the outline, ends the
    // way down.
    if (here.copy < 0 || below.copy < 0 ||
        m_copies[size_t(here.copy)].fieldIndex >= qint64(m_rows.size()) - 1)
        return row;
    m_copies[size_t(here.copy)].fieldIndex += 1;
    m_copies[size_t(below.copy)].fieldIndex -= 1;
    reload();
    return row + 1;
}

// Changes the working copy only; stored values are converted by the save. A repeated type or a
// number outside the range from 0 to CheckboxList is ignored without a question.
void CBUserDefinedFieldsController::changeFieldType(CBUserDefinedFieldDefinition& copy, int newType)
{
    if (newType == copy.fieldType || newType < 0 || newType > UserDefinedFieldType::CheckboxList)
        return;
    // A field added in this session has no stored values to lose, so it changes type without a
    // warning. For a stored field the question also depends on the user's setting and on the pair
    // of types.
    if (!copy.added && warnings(kChangeFieldTypeWarningKey) &&
        UserDefinedFieldTypes::shouldWarnForChangeFieldType(copy.fieldType, newType)) {
        const CheckboxAnswer answer = askCheckbox(
            QStringLiteral("Change Field Type"),
            QStringLiteral("Changing the Field Type from %1 to %2 could cause data loss. Continue?")
                .arg(UserDefinedFieldTypes::fullTypeString(copy.fieldType),
                     UserDefinedFieldTypes::fullTypeString(newType)),
            kChangeFieldTypeWarningKey);
        if (!answer.ok)
            return;
    }
    copy.fieldType = newType;
}

void CBUserDefinedFieldsController::setObjectValue(int row, Column column, const QString& value)
{
    if (row < 0 || row >= int(m_rows.size()) || m_rows[size_t(row)].copy < 0)
        return;
    CBUserDefinedFieldDefinition& copy = m_copies[size_t(m_rows[size_t(row)].copy)];
    // The name is checked only when it differs from the present one, so confirming a cell without
    // changing it raises no alert.
    if (column == Name && value != copy.fieldName && !tellWhenRefused(value, &copy)) {
        // The cell shows the name the field keeps.
        emit changed();
        return;
    }
    copy.modified = true;
    switch (column) {
    case Name:
        copy.fieldName = value;
        break;
    case Default:
        if (copy.fieldType == UserDefinedFieldType::Checkbox) {
            // The default is normalised to "1", "0" or empty: " 1 " becomes "1", an empty cell
            // becomes "0", and a text such as "yes" becomes empty, which defaultStringValue shows
            // as "no".
            const QString trimmed = value.trimmed();
            if (trimmed.isEmpty() || trimmed == u"0")
                copy.defaultValue = QStringLiteral("0");
            else if (trimmed == u"1")
                copy.defaultValue = QStringLiteral("1");
            else
                copy.defaultValue = QString();
        } else {
            copy.defaultValue = value;
        }
        break;
    case Type:
        changeFieldType(copy, UserDefinedFieldTypes::fieldTypeFromFullString(value));
        break;
    }
    // A plain signal is enough: name, default and type affect neither the sorting nor the
    // grouping, so the rows stay valid.
    emit changed();
}

bool CBUserDefinedFieldsController::dropOnGroup(int copyIndex, int groupIndex, int childIndex)
{
    if (copyIndex < 0 || copyIndex >= int(m_copies.size()) || groupIndex < 0 ||
        groupIndex >= int(m_groups.size()))
        return false;
    const CBUserDefinedFieldDefinition& group = m_groups[size_t(groupIndex)];
    CBUserDefinedFieldDefinition& copy = m_copies[size_t(copyIndex)];
    // Asks only when the field changes group and the target has a single list type. Joining the
    // combined group, or moving within the same group, raises no question.
    if (copy.tableViewTypes != group.tableViewTypes && group.listTypeCount() <= 1 &&
        warnings(kChangeTableViewTypeWarningKey)) {
        const CheckboxAnswer answer =
            askCheckbox(QStringLiteral("Change Type"),
                        QStringLiteral("Changing the type could cause data loss. Continue?"),
                        kChangeTableViewTypeWarningKey);
        // True means that the drop was handled; after a refusal nothing has moved.
        if (!answer.ok)
            return true;
    }
    // The members the copy joins, in order; it goes before the one at the drop position.
    std::vector<size_t> members;
    // Taken from m_rows, so deleted copies do not count, and the dragged copy is left out.
    // childIndex therefore counts positions among the other members.
    for (const Row& r : m_rows) {
        if (r.group == groupIndex && r.copy >= 0 && r.copy != copyIndex)
            members.push_back(size_t(r.copy));
    }
    // Doubling the positions to 0, 2, 4 and so on leaves an odd number free on each side of a
    // copy. It must happen before the members' positions are read below.
    for (size_t i = 0; i < m_copies.size(); ++i)
        m_copies[i].fieldIndex = qint64(i) * 2;
    // With members at 4, 6 and 8, childIndex 1 gives 5, between the first two; 3 or more gives 9,
    // behind the last; a negative one gives 3, ahead of the first. An empty group needs no
    // particular position, as its new member has no neighbours there.
    if (members.empty() || childIndex < 0)
        copy.fieldIndex = members.empty() ? 0 : m_copies[members.front()].fieldIndex - 1;
    else if (childIndex >= int(members.size()))
        copy.fieldIndex = m_copies[members.back()].fieldIndex + 1;
    else
        copy.fieldIndex = m_copies[members[size_t(childIndex)]].fieldIndex - 1;
    copy.tableViewTypes = group.tableViewTypes;
    copy.modified = true;
    reload();
    return true;
}

bool CBUserDefinedFieldsController::dropAtTopLevel(int copyIndex, int position)
{
    if (copyIndex < 0 || copyIndex >= int(m_copies.size()))
        return false;
    // Doubled for the same reason as in dropOnGroup, so that the dragged copy can be put between
    // two others.
    for (size_t i = 0; i < m_copies.size(); ++i)
        m_copies[i].fieldIndex = qint64(i) * 2;
    // Past the last position, and used when `position` does not match a shown copy. With three
    // copies at 0, 2 and 4, position 1 gives 1, between the first two, while position 3 keeps 6
    // and puts the field last.
    qint64 target = qint64(m_copies.size()) * 2;
    int shown = 0;
    for (const CBUserDefinedFieldDefinition& copy : m_copies) {
        // Deleted copies have no row, so they must not count towards the drop position.
        if (copy.deleted)
            continue;
        if (shown++ == position) {
            target = copy.fieldIndex - 1;
            break;
        }
    }
    m_copies[size_t(copyIndex)].fieldIndex = target;
    reload();
    return true;
}

// --- Field names -------------------------------------------------------------------------------

// Values are found again by their field's name when they come from outside, and columns and
// folders show the name alone: two fields of one name could not be told apart.
std::optional<QString>
CBUserDefinedFieldsController::refusedName(const QString& name,
                                           const CBUserDefinedFieldDefinition* renamed) const
{
    // Three results are told apart: no value means the name is acceptable, an empty text means the
    // name was blank, and any other text is the name that is already taken.
    if (name.trimmed().isEmpty())
        return QString();
    // Names are compared trimmed and without regard to case, so " Price" clashes with "price". The
    // field being renamed is skipped by address, so `renamed` must point into m_copies. A deleted
    // field frees its name for another.
    for (const CBUserDefinedFieldDefinition& other : m_copies) {
        if (&other != renamed && !other.deleted &&
            other.fieldName.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return name.trimmed();
    }
    return std::nullopt;
}

// Returns true when the name may be used; otherwise it shows one alert with the reason and returns
// false.
bool CBUserDefinedFieldsController::tellWhenRefused(const QString& name,
                                                    const CBUserDefinedFieldDefinition* renamed)
{
    const std::optional<QString> refused = refusedName(name, renamed);
    if (!refused)
        return true;
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    if (refused->isEmpty()) {
        question.title = QStringLiteral("Empty field name");
        question.message = QStringLiteral("A field needs a name.");
    } else {
        question.title = QStringLiteral("Duplicate field name");
        question.message = QStringLiteral("%1 is already the name of a field.").arg(*refused);
    }
    question.buttons = {QStringLiteral("OK")};
    m_setup.alerts.ask(question);
    return false;
}

// Needed besides the check on renaming, because addField gives each new field the same name
// without checking it: two untouched new fields are caught here. It stops at the first refused
// name, so the user sees one alert at a time.
bool CBUserDefinedFieldsController::fieldNamesAcceptable()
{
    for (const CBUserDefinedFieldDefinition& copy : m_copies) {
        if (!copy.deleted && !tellWhenRefused(copy.fieldName, &copy))
            return false;
    }
    return true;
}

// --- Closing -----------------------------------------------------------------------------------

bool CBUserDefinedFieldsController::shouldCancel()
{
    if (!hasChanges())
        return true;
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    question.title = QStringLiteral("Discard field changes?");
    question.message = QStringLiteral("Discard field changes?");
    question.informativeText = QStringLiteral(
        "You have made changes to the fields. Cancelling will lose these changes. Continue?");
    question.buttons = {QStringLiteral("No"), QStringLiteral("Yes")};
    question.defaultButton = 0;
    question.escapeButton = 0;
    // The answer is the button's index, and 1 is "Yes". Both Return and Escape stand for "No"
    // here, so discarding takes a deliberate choice.
    return m_setup.alerts.ask(question) == 1;
}

// Sorts the changed stored fields by the kind of work the save has to do. The lists hold indices
// into m_copies and are valid only until the copies are next sorted or erased.
CBUserDefinedFieldsController::Lists CBUserDefinedFieldsController::changeLists() const
{
    Lists lists;
    for (size_t i = 0; i < m_copies.size(); ++i) {
        const CBUserDefinedFieldDefinition& copy = m_copies[i];
        // A new field has no stored values to convert or remove.
        if (!copy.field)
            continue;
        if (copy.deleted) {
            // A deleted field goes only into this list, and only while the registry still knows
            // its key. A field that stays may be in both of the other lists.
            if (m_setup.registry.findUserDefinedFieldByMetaKey(copy.metaKey))
                lists.deleted.push_back(i);
            continue;
        }
        if (copy.fieldType != copy.field->fieldType)
            lists.typeChanges.push_back(i);
        if (copy.hasTableViewTypeChanges())
            lists.listChanges.push_back(i);
    }
    return lists;
}

bool CBUserDefinedFieldsController::shouldSaveUserDefinedFields()
{
    // New fields, renames, new defaults and new positions put nothing into these lists, so they
    // are saved without a question.
    if (changeLists().empty())
        return true;
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    question.title = QStringLiteral("Changes found");
    question.message = QStringLiteral("Changes found");
    question.informativeText =
        QStringLiteral("You have made changes to fields that could result in data loss. Continue?");
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    question.defaultButton = 0;
    question.escapeButton = 1;
    // The button order is the reverse of shouldCancel's: here 0 is "Yes" and the default, and
    // Escape means "No".
    return m_setup.alerts.ask(question) == 0;
}

// Refuses bad names before anything is written. It does not ask about data loss, so the caller
// must call shouldSaveUserDefinedFields first.
bool CBUserDefinedFieldsController::saveUserDefinedFields()
{
    if (!fieldNamesAcceptable())
        return false;
    model::ObjectContext& context = m_setup.context;
    // Taken once, before the stored fields change, and used by index to the end of the method. No
    // copy may be moved or erased before the last loop over these lists.
    const Lists lists = changeLists();
    m_rewroteItems = false;

    // The fields whose definition the items' texts carry and which change here.
    QStringList changedKeys;
    for (const std::vector<size_t>* list : {&lists.deleted, &lists.typeChanges, &lists.listChanges})
        for (size_t i : *list)
            changedKeys.append(m_copies[i].metaKey);
    qint64 number = 0;
    for (CBUserDefinedFieldDefinition& copy : m_copies) {
        if (copy.deleted)
            continue;
        // Counts only the fields that stay, so the stored positions have no gaps where fields were
        // deleted.
        copy.fieldIndex = number++;
        if (!copy.field) {
            // A new field gets its key only now. Keeping the stored definition in the copy makes
            // later saves treat it as an existing field.
            copy.metaKey = model::CBUserDefinedField::generateMetaKey(context);
            model::CBUserDefinedField* field = model::UserDefinedFields::addUserDefinedField(
                m_setup.registry, copy.metaKey, copy.fieldName, copy.fieldType, copy.tableViewTypes,
                copy.fieldIndex, context);
            if (field) {
                field->setDefaultValue(copy.defaultValue);
                copy.field = field->definition();
            }
            continue;
        }
        model::CBUserDefinedField* field =
            model::UserDefinedFields::storedDefinition(context, copy.metaKey);
        if (!field)
            continue;
        field->setFieldIndex(copy.fieldIndex);
        // Has to be compared before setFieldName below, after which the old name could no longer
        // be seen. A rename counts as a change because the items' texts carry the field's
        // definition.
        if (field->FieldName() != copy.fieldName)
            changedKeys.append(copy.metaKey);
        field->setFieldName(copy.fieldName);
        field->setDefaultValue(copy.defaultValue);
    }

    // The stored fields take their new types and lists before any item is written: an item's
    // text carries the definition it is written with, and is read back by it.
    std::vector<int> oldTypes;
    for (size_t i : lists.typeChanges) {
        // Runs in step with lists.typeChanges: oldTypes[n] is the former type of the field at
        // lists.typeChanges[n]. It is kept because the stored field takes the new type next, while
        // converting the values needs both.
        oldTypes.push_back(m_copies[i].field->fieldType);
        if (auto* field = model::UserDefinedFields::storedDefinition(context, m_copies[i].metaKey))
            field->setFieldType(m_copies[i].fieldType);
    }
    for (size_t i : lists.listChanges) {
        if (auto* field = model::UserDefinedFields::storedDefinition(context, m_copies[i].metaKey))
            field->changeTableViewType(m_copies[i].tableViewTypes);
    }

    qsizetype items = 0;
    // When only new fields, positions or defaults are to be saved, the items need not be fetched
    // at all.
    if (!changedKeys.isEmpty()) {
        QStringList deletedKeys;
        for (size_t i : lists.deleted)
            deletedKeys.append(m_copies[i].metaKey);
        // The fields whose values an item may lose or convert; the others were only renamed.
        QStringList valueKeys = deletedKeys;
        // Fields that were only renamed are left out, which lets the loop below take the shorter
        // path for items that hold values of those alone.
        for (const std::vector<size_t>* list : {&lists.typeChanges, &lists.listChanges})
            for (size_t i : *list)
                valueKeys.append(m_copies[i].metaKey);
        const model::FetchResult fetched = context.fetch({m_setup.itemName});
        items = fetched.objects.size();
        StepReporter progress(m_progress, items);
        for (model::Object* object : fetched.objects) {
            // Counted before the item is examined, so skipped items move the progress on too and
            // it can reach the total.
            progress.itemDone();
            auto* item = dynamic_cast<model::CBCollectible*>(object);
            // An item without a value of a changed field keeps its text as it is.
            if (!item || !item->userDefinedValues().holdsValueForAnyOf(changedKeys))
                continue;
            model::ItemUserDefinedValues& values = item->userDefinedValues();
            // Passing the first test but not this one means that the item holds values of renamed
            // fields only.
            if (!values.holdsValueForAnyOf(valueKeys)) {
                // Only names changed: the item's search text holds the same values as before.
                item->storeRenamedUserDefinedValues();
                continue;
            }
            // Values of deleted fields go first, then list types are applied, then types are
            // converted. A field in both change lists goes through both steps.
            if (!deletedKeys.isEmpty())
                values.removeUserDefinedValuesFromFieldList(deletedKeys);
            for (size_t i : lists.listChanges)
                values.changeTableViewType(m_copies[i].tableViewTypes, m_copies[i].metaKey);
            for (size_t n = 0; n < lists.typeChanges.size(); ++n) {
                const CBUserDefinedFieldDefinition& copy = m_copies[lists.typeChanges[n]];
                values.changeFieldType(oldTypes[n], copy.fieldType, copy.metaKey);
            }
            // Rewriting the values marks the item's search text for rebuilding: the save
            // rebuilds it, reading what it needs for all the items at once.
            item->setUDFXML(true);
        }
        m_rewroteItems = true;
    }

    // Pick-list values the new types cannot keep go once no item names them any more.
    for (size_t n = 0; n < lists.typeChanges.size(); ++n) {
        const CBUserDefinedFieldDefinition& copy = m_copies[lists.typeChanges[n]];
        auto* field = model::UserDefinedFields::storedDefinition(context, copy.metaKey);
        if (field && !model::CBUserDefinedField::keepsPickListValues(oldTypes[n], copy.fieldType))
            field->removeUserDefinedLookupItems();
    }
    for (size_t i : lists.deleted) {
        const CBUserDefinedFieldDefinition& copy = m_copies[i];
        if (model::CBUserDefinedField* field =
                model::UserDefinedFields::storedDefinition(context, copy.metaKey)) {
            // The pick-list values and what the registry, preferences and tables hold are removed
            // while the stored field still exists, since its definition is needed for that.
            // deleteObject therefore comes last.
            field->removeUserDefinedLookupItems();
            UserDefinedFieldRemoval::removeUserDefinedField(m_setup.registry, field->definition(),
                                                            m_setup.preferences, m_setup.tables);
            context.deleteObject(*field);
        } else {
            // Without a stored object there is only the registry's entry to remove.
            m_setup.registry.removeUserDefinedField(copy.metaKey);
        }
    }
    // Safe for the indices only here, after the last loop over `lists`.
    std::erase_if(m_copies, [](const auto& copy) { return copy.deleted; });
    // The copies take over the saved definitions as their new reference, so hasChanges answers
    // false and a second save compares against this state.
    for (CBUserDefinedFieldDefinition& copy : m_copies) {
        copy.added = copy.modified = false;
        if (auto stored = m_setup.registry.findUserDefinedFieldByMetaKey(copy.metaKey))
            copy.field = stored;
    }
    reload();
    // With no items gone through, the save runs without the progress bar. A missing saveDocument
    // callback counts as success.
    if (!m_rewroteItems)
        return m_setup.saveDocument ? m_setup.saveDocument() : true;
    // Storing every rewritten item is the longest step: the bar stays up through it.
    StepReporter storing(m_progress, items);
    storing.storing();
    const bool saved = m_setup.saveDocument ? m_setup.saveDocument() : true;
    // Called whatever the save answered, so the bar is also closed after a failure.
    storing.finished();
    return saved;
}

} // namespace cv::userfields

#include "moc_CBUserDefinedFieldsController.cpp"
