/*
 * Defines the person table columns and decides what their cells offer and accept. column()
 * resolves a key against the static comicColumns list, from which the credit and character key
 * lists choose and order their columns. cellWrite and fixedListEntry settle what typed text
 * becomes. PersonCellCompletion keeps its own copy of one column: candidates() gathers names
 * according to its edit type, and completions() puts them in order.
 */
#include "editing/PersonColumns.h"

#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/core/Predicate.h"
#include "model/core/SortDescriptor.h"
#include "model/entities/EntityRegistry.h"

#include <QCollator>

#include <algorithm>

namespace cv
{
namespace PersonColumns
{

const QList<Column>& comicColumns()
{
    using E = EditType;
    // The initialisers are positional, in the order of the Column members: key, header, key path,
    // minimum and maximum width, edit type, edit entity, button tag, forbidEmpty. A member added
    // in the middle of Column shifts every row here.
    static const QList<Column> columns{
        {u"Dragging"_qs, QString(), u"DraggingIcon"_qs, 20, 20, E::None, {}, 0, false},
        {u"DisplayName"_qs,
         u"Display Name"_qs,
         u"DisplayName"_qs,
         20,
         600,
         E::TextField,
         {},
         0,
         true},
        {u"FirstName"_qs, u"First Name"_qs, u"FirstName"_qs, 20, 400, E::TextField, {}, 0, false},
        {u"LastName"_qs, u"Last Name"_qs, u"LastName"_qs, 20, 400, E::TextField, {}, 0, false},
        {u"SortName"_qs, u"Sort Name"_qs, u"SortName"_qs, 20, 400, E::None, {}, 0, false},
        {u"The"_qs, u"The"_qs, u"The"_qs, 20, 400, E::TextField, {}, 0, false},
        {u"Alias"_qs, u"Alias"_qs, u"Alias"_qs, 20, 400, E::TextField, {}, 0, false},
        // No list of pseudonyms exists: the column completes from nothing.
        {u"Pseudonym"_qs, u"Pseudonym"_qs, u"PseudonymForAuthor"_qs, 20, 400, E::PickList,
         u"PseudonymList"_qs, 0, false},
        {u"PseudonymButton"_qs, QString(), QString(), 20, 20, E::Button, {}, 27, false},
        {u"ID"_qs, u"ID"_qs, u"PersonUniqueID"_qs, 20, 80, E::None, {}, 0, false},
        {u"Role"_qs, u"Role"_qs, u"role"_qs, 20, 400, E::FixedList, u"AllRoles"_qs, 0, true},
        {u"EditCreator"_qs, QString(), u"EditIcon"_qs, 20, 20, E::Button, {}, 6, false},
        {u"EditCharacter"_qs, QString(), u"EditIcon"_qs, 20, 20, E::Button, {}, 2, false},
    };
    return columns;
}

Column column(const QString& key)
{
    for (const Column& c : comicColumns()) {
        if (c.key == key)
            return c;
    }
    // The zero widths are spelled out because a default Column would have 20 and 400.
    return Column{{}, {}, {}, 0, 0, EditType::None, {}, 0, false};
}

// Each key must have a record in comicColumns; column() answers a misspelt one with an empty
// record instead of an error.
QStringList creditColumnKeys()
{
    return {u"Dragging"_qs,  u"EditCreator"_qs, u"Role"_qs,     u"DisplayName"_qs,
            u"FirstName"_qs, u"LastName"_qs,    u"SortName"_qs, u"ID"_qs};
}

QStringList characterColumnKeys()
{
    return {u"Dragging"_qs, u"EditCharacter"_qs, u"DisplayName"_qs, u"FirstName"_qs, u"LastName"_qs,
            u"The"_qs,      u"Alias"_qs,         u"SortName"_qs,    u"ID"_qs};
}

QStringList headers(const QStringList& keys)
{
    QStringList result;
    for (const QString& key : keys)
        result.append(column(key).header);
    // The remove column has no record in comicColumns, so its blank header is added by hand: the
    // eight credit keys give nine headers.
    result.append(QString());
    return result;
}

std::optional<QString> cellWrite(const Column& column, const QString& typed)
{
    // In a column that allows it, empty text is returned as an empty string, which is a write that
    // blanks the field; nullopt means no write.
    if (typed.isEmpty() && column.forbidEmpty)
        return std::nullopt;
    return typed;
}

std::optional<QString> fixedListEntry(const QStringList& list, const QString& typed)
{
    if (typed.isEmpty())
        return std::nullopt;
    // Full matches are sought through the whole list before prefixes count. With "Ink" and "Inker"
    // in the list, "ink" therefore gives "Ink" and is not treated as ambiguous.
    for (const QString& entry : list) {
        if (entry.compare(typed, Qt::CaseInsensitive) == 0)
            return entry;
    }
    std::optional<QString> begun;
    for (const QString& entry : list) {
        if (!entry.startsWith(typed, Qt::CaseInsensitive))
            continue;
        // A second entry with the same beginning makes the text ambiguous: with "Painter" and
        // "Penciller", "p" gives nothing and "pe" gives "Penciller".
        if (begun)
            return std::nullopt;
        begun = entry;
    }
    return begun;
}

} // namespace PersonColumns

PersonCellCompletion::PersonCellCompletion(PersonColumns::Column column,
                                           model::ObjectContext* context, QStringList fixedList)
    : m_column(std::move(column))
    , m_context(context)
    , m_fixedList(std::move(fixedList))
{
}

QStringList PersonCellCompletion::candidates(const QString& partial) const
{
    using PersonColumns::EditType;
    switch (m_column.editType) {
    case EditType::FixedList: {
        // The cell opens showing its current value, and narrowing the list to that value
        // would leave nothing else to choose: an entry in full offers the whole list.
        if (partial.isEmpty() || m_fixedList.contains(partial, Qt::CaseInsensitive))
            return m_fixedList;
        QStringList matching;
        for (const QString& entry : m_fixedList) {
            if (entry.contains(partial, Qt::CaseInsensitive))
                matching.append(entry);
        }
        return matching;
    }
    case EditType::PickList:
    case EditType::PickListFiltered: {
        // Only entities the store has are asked; any other list is empty, not an error.
        if (!m_context || !model::entityRegistry().byEntityName(m_column.editEntity))
            return {};
        model::FetchRequest request;
        request.entityName = m_column.editEntity;
        // Empty text sets no predicate, so the request asks for the entity's objects unfiltered.
        if (!partial.isEmpty())
            request.predicate = model::Predicate::parse(u"Delegate.DisplayName CONTAINS[c] %@",
                                                        {model::Value(partial)});
        const model::FetchResult result = m_context->fetch(request);
        QStringList names;
        for (const model::Object* object : result.objects)
            names.append(object->valueForKey(u"DisplayName").toString());
        return names;
    }
    default:
        return {};
    }
}

QStringList PersonCellCompletion::completions(const QString& partial) const
{
    QStringList names = candidates(partial);
    if (m_column.editType == PersonColumns::EditType::FixedList) {
        // The list keeps its own order (the roles by number); the entry typed in full, in any
        // case, first.
        const auto exact = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            return name.compare(partial, Qt::CaseInsensitive) == 0;
        });
        // The entry is moved, not inserted, so it appears once and the others keep their order:
        // "inker" turns Writer, Inker, Colorist into Inker, Writer, Colorist.
        if (exact != names.end() && exact != names.begin())
            names.move(exact - names.begin(), 0);
        return names;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The collator orders names by the rules of the locale, not by character code, and treats
    // upper and lower case alike.
    std::sort(names.begin(), names.end(),
              [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    // Different objects can share a display name, which is then offered once. The comparison is
    // case sensitive, so spellings that differ in case both stay.
    names.removeDuplicates();
    // The name typed in full comes first.
    if (!partial.isEmpty()) {
        // Case counts here, unlike in the fixed list: "batman" does not bring "Batman" to the
        // front. Index 0 needs no move, and -1 means there is no such name.
        const qsizetype exact = names.indexOf(partial);
        if (exact > 0)
            names.move(exact, 0);
    }
    return names;
}

} // namespace cv
