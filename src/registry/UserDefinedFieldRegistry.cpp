/*
 * Keeps the list of user-defined field definitions and answers look-ups on it from several
 * threads. A published list is never edited: readers take a shared pointer through snapshot() and
 * search without the lock, while writers put a new list in its place. The mutex guards the
 * pointer, and the methods that change a single field hold it from copy to swap so that no change
 * is lost. Searches hand out copies of definitions, and the UserDefinedFieldSource overrides turn
 * those into metadata rows on demand.
 */
#include "registry/UserDefinedFieldRegistry.h"

#include "registry/CBApplicationDelegate.h"

#include <algorithm>

namespace cv
{

namespace
{

// Returns a copy of the first match in registry order. Callers pass *snapshot(), a temporary that
// lives just until the call's full expression ends, so a reference or iterator into the list must
// not be returned.
template <class Matches>
std::optional<UserDefinedFieldDefinition>
findFirst(const UserDefinedFieldRegistry::Definitions& list, Matches matches)
{
    const auto it = std::find_if(list.begin(), list.end(), matches);
    return it == list.end() ? std::nullopt : std::optional(*it);
}

} // namespace

std::shared_ptr<const UserDefinedFieldRegistry::Definitions>
UserDefinedFieldRegistry::snapshot() const
{
    // The lock covers just the copying of the pointer. The list itself stays alive for as long as
    // the caller holds the result.
    const std::lock_guard lock(m_mutex);
    return m_definitions;
}

// Takes the mutex itself, and std::mutex is not recursive. The methods below that already hold the
// lock therefore assign m_definitions directly; calling this or snapshot() from them would
// deadlock.
void UserDefinedFieldRegistry::replace(std::shared_ptr<const Definitions> definitions)
{
    const std::lock_guard lock(m_mutex);
    m_definitions = std::move(definitions);
}

std::shared_ptr<const UserDefinedFieldRegistry::Definitions>
UserDefinedFieldRegistry::userDefinedFields() const
{
    return snapshot();
}

qsizetype UserDefinedFieldRegistry::count() const
{
    return qsizetype(snapshot()->size());
}

void UserDefinedFieldRegistry::loadUserDefinedFields(Definitions definitions)
{
    replace(std::make_shared<const Definitions>(std::move(definitions)));
}

void UserDefinedFieldRegistry::addUserDefinedField(const UserDefinedFieldDefinition& definition)
{
    // The copy is made under the lock so that two threads adding at once both keep theirs.
    const std::lock_guard lock(m_mutex);
    auto next = std::make_shared<Definitions>(*m_definitions);
    const auto same = std::find_if(next->begin(), next->end(),
                                   [&](const auto& d) { return d.metaKey == definition.metaKey; });
    // Overwriting in place keeps the field's position, which decides ties in
    // getUDFFieldsForTableViewType and which of two equal labels is found first.
    if (same != next->end())
        *same = definition;
    else
        next->push_back(definition);
    m_definitions = std::move(next);
}

bool UserDefinedFieldRegistry::updateUserDefinedField(const UserDefinedFieldDefinition& definition)
{
    const std::lock_guard lock(m_mutex);
    auto next = std::make_shared<Definitions>(*m_definitions);
    const auto same = std::find_if(next->begin(), next->end(),
                                   [&](const auto& d) { return d.metaKey == definition.metaKey; });
    // Returning here drops the copy unpublished, so readers keep sharing the old list.
    if (same == next->end())
        return false;
    *same = definition;
    m_definitions = std::move(next);
    return true;
}

bool UserDefinedFieldRegistry::removeUserDefinedField(const QString& metaKey)
{
    const std::lock_guard lock(m_mutex);
    auto next = std::make_shared<Definitions>(*m_definitions);
    // Takes out every definition with this key, not just the first.
    const auto removed = std::erase_if(*next, [&](const auto& d) { return d.metaKey == metaKey; });
    if (removed == 0)
        return false;
    m_definitions = std::move(next);
    return true;
}

std::optional<UserDefinedFieldDefinition>
UserDefinedFieldRegistry::findUserDefinedFieldByMetaKey(const QString& metaKey) const
{
    return findFirst(*snapshot(), [&](const auto& d) { return d.metaKey == metaKey; });
}

// Labels are not checked for uniqueness when fields are added, so with two equal labels the
// earlier one in the registry is returned.
std::optional<UserDefinedFieldDefinition>
UserDefinedFieldRegistry::findUserDefinedFieldByFieldName(const QString& fieldName) const
{
    return findFirst(*snapshot(), [&](const auto& d) { return d.fieldName == fieldName; });
}

std::optional<UserDefinedFieldDefinition>
UserDefinedFieldRegistry::findUserDefinedFieldByFieldNameAndFieldTypeAndTableTypes(
    const QString& fieldName, int fieldType, const QString& tableViewTypes) const
{
    return findFirst(*snapshot(), [&](const auto& d) {
        // A null tableViewTypes leaves the lists out of the comparison, as hasTableViewTypes is
        // then true for any field.
        return d.fieldName == fieldName && d.fieldType == fieldType &&
               d.hasTableViewTypes(tableViewTypes);
    });
}

UserDefinedFieldRegistry::Definitions
UserDefinedFieldRegistry::getUDFFieldsForTableViewType(int tableViewType) const
{
    Definitions shown;
    // The snapshot is held for the whole walk: the registry may replace it meanwhile.
    const auto list = snapshot();
    for (const auto& d : *list) {
        if (d.hasTableViewType(tableViewType))
            shown.push_back(d);
    }
    // Fields with index 2, 1, 2 come out as 1, 2, 2, with the two equal ones still in registry
    // order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.fieldIndex < b.fieldIndex; });
    return shown;
}

QStringList
UserDefinedFieldRegistry::addUserDefinedFieldsToColumnsCollectibles(QStringList columnKeys,
                                                                    int) const
{
    // Every field is offered as a column of either list; the list type does not filter.
    const auto list = snapshot();
    // Keys already in columnKeys are not looked for, so a meta key that the caller passed in
    // appears twice.
    for (const auto& d : *list)
        columnKeys.append(d.metaKey);
    return columnKeys;
}

QString
UserDefinedFieldRegistry::lookupItemFieldNameFromUDF(const QString& metadataKey,
                                                     const CBApplicationDelegate& tables) const
{
    const CBEditLookupMetadata row = tables.editLookupItemMetadataForMetadataKey(metadataKey);
    // For a user-defined field the row's display name is its meta key, as set by
    // editLookupMetaData. Without the marker the row belongs to something else and the key is
    // returned as it came.
    if (!row.displayName.contains(UserDefinedKeys::Marker))
        return metadataKey;
    const auto field = findUserDefinedFieldByMetaKey(row.displayName);
    // The marker alone is not enough: a field no longer registered also falls back to the key.
    return field ? field->fieldName : metadataKey;
}

std::optional<UserDefinedFieldRows>
UserDefinedFieldRegistry::findByMetaKey(const QString& metaKey) const
{
    const auto field = findUserDefinedFieldByMetaKey(metaKey);
    return field ? std::optional(field->rows()) : std::nullopt;
}

std::optional<UserDefinedFieldRows>
UserDefinedFieldRegistry::findByFieldName(const QString& fieldName) const
{
    const auto field = findUserDefinedFieldByFieldName(fieldName);
    return field ? std::optional(field->rows()) : std::nullopt;
}

std::vector<UserDefinedFieldRows> UserDefinedFieldRegistry::fields() const
{
    std::vector<UserDefinedFieldRows> rows;
    // One snapshot serves both the reserve and the loop, so the size and the contents belong to
    // the same list.
    const auto list = snapshot();
    rows.reserve(list->size());
    for (const auto& d : *list)
        rows.push_back(d.rows());
    return rows;
}

} // namespace cv
