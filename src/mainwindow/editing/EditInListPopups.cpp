/*
 * Turns a column's metadata into popup contents and writes the user's choice back to the item. For
 * checkbox tables, the comma-separated editableAdditionalInfo is parsed into a form saying which
 * entity to list and which relation of the item holds the values; reading and applying run the
 * same fetch, so names shown can be matched to objects again. Date columns use the same text as
 * three attribute keys. Columns whose key carries the user-defined marker take their own branch in
 * each case, working through the item's user-defined values. Nothing is kept between calls except
 * the context and the role lookup.
 */
#include "mainwindow/editing/EditInListPopups.h"

#include "model/core/ClassRegistry.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/entities/UserDefinedFields.h"
#include "registry/UserDefinedFieldDefinition.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace cv::mainwindow
{

using model::Object;
using model::Reflectable;
using model::Value;

namespace
{

constexpr int kRightEdgeZone = 240;
constexpr int kRightEdgeOffset = 244;
constexpr int kLeftOfMouse = 60;
constexpr int kCheckboxBelowMouse = 218;
constexpr int kDateBelowMouse = 184;

// The key under which a credit link refers to its item.
const QString kLinkItemKey = QStringLiteral("BaseBookCollectible");

// Two layouts share this struct. "A,B" lists entity A and stores the chosen objects directly under
// the item's key B. "L,B,P,R" lists entity P, but key B holds link objects of entity L, each
// pointing to one P and, with R given, limited to that role.
struct Form {
    QString linkEntity;   // part 0 with three or more parts
    QString itemKey;      // part 1: the item's to-many key
    QString listedEntity; // part 0 with two parts, part 2 otherwise
    QString role;         // part 3, when present
    bool linked = false;
};

std::optional<Form> formOf(const CBTableColumnMetadata& row)
{
    const QStringList parts = row.editableAdditionalInfo.split(u',');
    if (parts.size() < 2)
        return std::nullopt;
    Form form;
    form.itemKey = parts[1];
    if (parts.size() == 2) {
        form.listedEntity = parts[0];
        return form;
    }
    form.linked = true;
    form.linkEntity = parts[0];
    form.listedEntity = parts[2];
    if (parts.size() > 3)
        form.role = parts[3];
    return form;
}

// A null object gives an empty name, so a link without a person can be handled like the others.
QString nameOf(const Reflectable* object)
{
    return object ? object->valueForKey(u"DisplayName").toString() : QString();
}

bool isUserDefined(const CBTableColumnMetadata& row)
{
    return row.columnKey.contains(UserDefinedKeys::Marker);
}

} // namespace

std::optional<UserDefinedFieldDefinition>
EditInListPopups::userDefinedField(const QString& metaKey) const
{
    return model::UserDefinedFields::findByMetaKey(model::UserDefinedFields::registryOf(&m_context),
                                                   metaKey, &m_context);
}

model::FetchRequest EditInListPopups::candidatesRequest(const QString& entity,
                                                        const CBTableColumnMetadata& row)
{
    model::FetchRequest request;
    request.entityName = entity;
    // A user-defined column shares its entity with other such columns; the predicate keeps only
    // the values belonging to this one.
    if (isUserDefined(row))
        request.predicate = model::Predicate::parse(u"FieldMetaKey = %@", {Value(row.columnKey)});
    // The ascending name order also decides the order in which newly checked persons get their
    // ranks.
    request.sortDescriptors = {model::SortDescriptor(QStringLiteral("DisplayName"), true)};
    return request;
}

EditInListPopups::EditInListPopups(model::ObjectContext& context, RoleLookup roleIdForRole)
    : m_context(context)
    , m_roleIdForRole(std::move(roleIdForRole))
{
}

QPoint EditInListPopups::checkboxPopupPosition(QPoint globalMouse, QRect windowFrame, QSize size)
{
    const int mouseInWindow = globalMouse.x() - windowFrame.left();
    // With a window from x 100 and 1000 wide, a mouse at 900 leaves 200 to the right edge, so the
    // popup starts at 100 + 1000 - 244 = 856. At 860 exactly 240 are left, which is no longer
    // inside the zone, and it starts at 800.
    const int x = windowFrame.width() - mouseInWindow < kRightEdgeZone
                      ? windowFrame.left() + windowFrame.width() - kRightEdgeOffset
                      : globalMouse.x() - kLeftOfMouse;
    // The popup's height is taken off because the position is its top edge: mouse y 300 and height
    // 200 give 318, with the bottom at 518.
    return {x, globalMouse.y() + kCheckboxBelowMouse - size.height()};
}

QPoint EditInListPopups::datePopupPosition(QPoint globalMouse, QSize size)
{
    return {globalMouse.x() - kLeftOfMouse, globalMouse.y() + kDateBelowMouse - size.height()};
}

std::optional<QMap<QString, bool>>
EditInListPopups::checkboxEntries(model::CBItem& item, const CBTableColumnMetadata& row) const
{
    const std::optional<Form> form = formOf(row);
    if (!form || !m_context.classes().byEntityName(form->listedEntity))
        return std::nullopt;
    QMap<QString, bool> entries;
    for (const Object* candidate :
         m_context.fetch(candidatesRequest(form->listedEntity, row)).objects) {
        const QString name = nameOf(candidate);
        const auto* value = dynamic_cast<const model::CBUserDefinedLookupItem*>(candidate);
        // When several candidates share a name, a check already set is kept: a later one that the
        // item lacks can't clear it.
        if (!entries.value(name))
            entries.insert(name, value && value->hasItemsObject(&item));
    }
    // For these columns the checks are complete, since the loop above asked each lookup item
    // whether it holds the item.
    if (isUserDefined(row))
        return entries;

    const std::optional<int> role =
        form->role.isEmpty() ? std::nullopt : m_roleIdForRole(form->role);
    for (const Reflectable* held : item.valueForKey(form->itemKey).toObjects()) {
        // Directly held values are ticked even if the fetch did not list them, which adds their
        // name; a credited person is ticked below only if listed.
        if (!form->linked) {
            entries[nameOf(held)] = true;
            continue;
        }
        if (role && held->valueForKey(u"RoleID").toInt() != *role)
            continue;
        const QString person = nameOf(held->valueForKey(form->listedEntity).toObject());
        if (entries.contains(person))
            entries[person] = true;
    }
    return entries;
}

void EditInListPopups::applyCheckboxes(model::CBItem& item, const CBTableColumnMetadata& row,
                                       const QMap<QString, bool>& entries) const
{
    const std::optional<Form> form = formOf(row);
    if (!form || !m_context.classes().byEntityName(form->listedEntity))
        return;
    const std::optional<int> role =
        form->role.isEmpty() ? std::nullopt : m_roleIdForRole(form->role);
    // A role the lookup can't resolve must stop here. Going on with an empty role would switch off
    // the role test below and remove the credits of every role.
    if (!form->role.isEmpty() && !role)
        return;

    // The first candidate of each name is the one the table stands for.
    QHash<QString, Object*> candidates;
    QStringList checkedNames;
    for (Object* candidate : m_context.fetch(candidatesRequest(form->listedEntity, row)).objects) {
        const QString name = nameOf(candidate);
        if (candidates.contains(name))
            continue;
        candidates.insert(name, candidate);
        if (entries.value(name))
            checkedNames.append(name);
    }

    if (isUserDefined(row)) {
        applyUserDefinedList(item, row, checkedNames, candidates);
        return;
    }
    const Value held = item.valueForKey(form->itemKey);
    if (!form->linked) {
        // The old values go before the checked ones are added; the other way round, a value that
        // stays checked would be taken out again. The key is built into the selector: B gives
        // "removeB:" and "addBObject:".
        item.perform(QStringLiteral("remove%1:").arg(form->itemKey), {held});
        for (const QString& name : checkedNames)
            item.perform(QStringLiteral("add%1Object:").arg(form->itemKey),
                         {Value(static_cast<Reflectable*>(candidates.value(name)))});
        return;
    }

    auto rankKey = [&](const QString& person) {
        return role ? QStringLiteral("%1,%2").arg(person).arg(*role) : person;
    };
    QHash<QString, qint64> ranks;
    qint64 next = 0;
    for (Reflectable* link : held.toObjects()) {
        if (role && link->valueForKey(u"RoleID").toInt() != *role)
            continue;
        // Person and rank are read before the link is removed and deleted, as the new link for the
        // same person takes over that rank.
        const QString person = nameOf(link->valueForKey(form->listedEntity).toObject());
        const qint64 rank = link->valueForKey(u"Rank").toInt();
        ranks.insert(rankKey(person), rank);
        next = std::max(next, rank);
        item.perform(QStringLiteral("remove%1Object:").arg(form->itemKey), {Value(link)});
        if (auto* object = dynamic_cast<Object*>(link))
            m_context.deleteObject(*object);
    }
    // Other roles' credits keep their ranks; a new person follows all of them.
    for (const Reflectable* link : item.valueForKey(form->itemKey).toObjects())
        next = std::max(next, link->valueForKey(u"Rank").toInt());
    // One past the highest rank in use. Say Ann has 0 and Bob 1 in the edited role, and Cy 2 in
    // another: next becomes 3. With Ann and Dan checked, Ann gets 0 again and Dan gets 3.
    ++next;

    for (const QString& name : checkedNames) {
        auto* person = static_cast<Reflectable*>(candidates.value(name));
        model::CBItem::PropertyValues values{
            {form->listedEntity, Value(person)},
            {kLinkItemKey, Value(static_cast<Reflectable*>(&item))}};
        if (role)
            values.emplace_back(QStringLiteral("RoleID"), Value(qint64(*role)));
        model::CBItem* link = model::CBItem::objectWithEntityNameWithPropertiesValuesDictionary(
            form->linkEntity, values, m_context);
        // A person whose link could not be created is skipped before a rank is used up.
        if (!link)
            continue;
        const QString key = rankKey(name);
        link->setValueForKey(u"Rank", Value(ranks.contains(key) ? ranks.value(key) : next++));
        link->loadTransients();
        item.perform(QStringLiteral("add%1Object:").arg(form->itemKey),
                     {Value(static_cast<Reflectable*>(link))});
    }

    // The relation now mixes the new links with those of other roles, and they are numbered
    // together. Ranks 0, 2 and 3 from the example become 0, 1 and 2; the stable sort leaves links
    // of equal rank in their present order.
    model::ObjectList links = item.valueForKey(form->itemKey).toObjects();
    std::stable_sort(links.begin(), links.end(), [](const Reflectable* a, const Reflectable* b) {
        return a->valueForKey(u"Rank").toInt() < b->valueForKey(u"Rank").toInt();
    });
    qint64 rank = 0;
    for (Reflectable* link : links)
        link->setValueForKey(u"Rank", Value(rank++));
}

void EditInListPopups::applyUserDefinedList(model::CBItem& item, const CBTableColumnMetadata& row,
                                            const QStringList& checkedNames,
                                            const QHash<QString, Object*>& candidates) const
{
    const std::optional<UserDefinedFieldDefinition> field = userDefinedField(row.columnKey);
    if (!field)
        return;
    model::ItemUserDefinedValues& values = item.userDefinedValues();
    // Two records are replaced together: the links from lookup items to the item, and the text
    // value joined from their names. With nothing checked, both stay removed.
    values.removeAllUserLookupItemsForKey(row.columnKey);
    values.removeUserDefinedValuesFromFieldList({row.columnKey});
    QStringList names;
    for (const QString& name : checkedNames) {
        auto* value = dynamic_cast<model::CBUserDefinedLookupItem*>(candidates.value(name));
        if (!value)
            continue;
        value->addItemsObject(&item);
        names.append(name);
    }
    // The names are joined in fetch order, so Blue and Red are stored as "Blue;Red".
    if (!names.isEmpty())
        values.addUserDefinedValue(Value(names.join(u';')), *field);
}

QDate EditInListPopups::initialDate(const model::CBItem& item, const CBTableColumnMetadata& row,
                                    QDate today) const
{
    if (isUserDefined(row)) {
        const model::CBUserDefinedValue* value =
            item.userDefinedValues().getUserDefinedValueForMetaKey(row.columnKey);
        // The parts come as day, month, year. An empty day with month 5 and year 1998 opens on 1
        // May 1998.
        const std::optional<QStringList> parts =
            value ? value->getDateParts() : std::optional<QStringList>();
        if (!parts || parts->size() < 3)
            return today;
        const QString& day = parts->at(0);
        const QString& month = parts->at(1);
        const QString& year = parts->at(2);
        const QDate date(year.toInt(), month.isEmpty() ? 1 : month.toInt(),
                         day.isEmpty() ? 1 : day.toInt());
        return !year.isEmpty() && date.isValid() ? date : today;
    }
    const QStringList parts = row.editableAdditionalInfo.split(u',');
    if (parts.size() < 3)
        return today;
    const QString day = item.valueForKey(parts[0]).toString();
    const QString month = item.valueForKey(parts[1]).toString();
    const QString year = item.valueForKey(parts[2]).toString();
    if (day.isEmpty() && month.isEmpty() && year.isEmpty())
        return today;
    // A missing or non-numeric year converts to 0, which QDate rejects, so the popup falls back to
    // today.
    const QDate date(year.toInt(), month.isEmpty() ? 1 : month.toInt(),
                     day.isEmpty() ? 1 : day.toInt());
    return date.isValid() ? date : today;
}

void EditInListPopups::applyDate(model::CBItem& item, const CBTableColumnMetadata& row,
                                 std::optional<QDate> date) const
{
    if (isUserDefined(row)) {
        applyUserDefinedDate(item, row, date);
        return;
    }
    const QStringList parts = row.editableAdditionalInfo.split(u',');
    if (parts.size() < 3)
        return;
    // An invalid date counts as none and clears all three attributes. Numbers are stored without
    // leading zeros: 7 March 2014 becomes "7", "3" and "2014".
    const bool set = date && date->isValid();
    item.setValueForKey(parts[0], set ? Value(QString::number(date->day())) : Value());
    item.setValueForKey(parts[1], set ? Value(QString::number(date->month())) : Value());
    item.setValueForKey(parts[2], set ? Value(QString::number(date->year())) : Value());
}

void EditInListPopups::applyUserDefinedDate(model::CBItem& item, const CBTableColumnMetadata& row,
                                            std::optional<QDate> date) const
{
    const std::optional<UserDefinedFieldDefinition> field = userDefinedField(row.columnKey);
    // Any other field type is left untouched, even when the date is being cleared.
    if (!field || field->fieldType != UserDefinedFieldType::Date)
        return;
    model::ItemUserDefinedValues& values = item.userDefinedValues();
    if (!date || !date->isValid()) {
        values.removeUserDefinedValuesFromFieldList({row.columnKey});
        return;
    }
    // The value is created with a fixed date first, because the parts can only be set on an
    // existing value object; the chosen date replaces it right after.
    model::CBUserDefinedValue* value =
        values.addUserDefinedValue(Value(QStringLiteral("01-01-2014")), *field);
    if (!value)
        return;
    // The arguments run year, month, day, the reverse of the order getDateParts returns.
    value->setDateFromYear(QString::number(date->year()), QString::number(date->month()),
                           QString::number(date->day()));
    // Called last, once the value holds the chosen date rather than the initial one.
    item.setUDFXML();
}

} // namespace cv::mainwindow
