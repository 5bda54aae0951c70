// Batch reads of a background context: the relationships of a page of objects in a few queries
// instead of several per object; and, in any context, the long texts of the objects a save is
// about to hand to their hooks.

#include "model/store/Context.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"
#include "model/store/RowLists.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/StoreValues.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <span>
#include <string>
#include <unordered_map>

namespace cv::model
{

namespace
{

using rowlists::inChunks;
using rowlists::kListedRows;
using rowlists::rowList;

} // namespace

void Context::prefetchRelationships(const std::vector<Object*>& objects, int depth,
                                    const QStringList& longTexts)
{
    checkThread();
    if (m_role != Role::Background || depth <= 0 || objects.empty())
        return;
    // In the order of the objects' entities' first appearance: the reads do not depend on it,
    // but a run is easier to follow when it is always the same.
    std::vector<std::pair<const EntityMapping*, std::vector<Object*>>> byEntity;
    for (Object* object : objects) {
        if (!object || object->objectID().isTemporary() || object->isDeleted())
            continue;
        const EntityMapping* mapping = m_mapping.forObject(*object);
        if (!mapping)
            continue;
        auto found = std::find_if(byEntity.begin(), byEntity.end(),
                                  [&](const auto& entry) { return entry.first == mapping; });
        if (found == byEntity.end())
            found = byEntity.insert(byEntity.end(), {mapping, {}});
        found->second.push_back(object);
    }
    std::vector<Object*> parts;
    for (const auto& [mapping, owners] : byEntity) {
        if (!longTexts.isEmpty()) {
            std::vector<EntityMapping::Column> named;
            for (const EntityMapping::Column& column : mapping->lazyAttributes) {
                if (longTexts.contains(column.property->name))
                    named.push_back(column);
            }
            if (!named.empty())
                prefetchLongTexts(*mapping, named, owners);
        }
        for (const EntityMapping::ToMany& toMany : mapping->toManys) {
            if (toMany.memberTable.isEmpty() ||
                (!toMany.isJoin() && toMany.memberForeignKey.isEmpty()))
                continue;
            std::vector<Object*> unread;
            for (Object* owner : owners) {
                if (owner->isFault(*toMany.property))
                    unread.push_back(owner);
            }
            if (!unread.empty())
                prefetchToMany(toMany, unread, parts);
        }
    }
    prefetchRelationships(parts, depth - 1, longTexts);
}

void Context::prefetchLongTexts(const EntityMapping& mapping,
                                const std::vector<EntityMapping::Column>& columns,
                                const std::vector<Object*>& objects)
{
    std::vector<Object*> unread;
    for (Object* object : objects) {
        if (std::any_of(columns.begin(), columns.end(),
                        [object](const auto& column) { return object->isFault(*column.property); }))
            unread.push_back(object);
    }
    if (unread.empty())
        return;
    QString select = QStringLiteral("t.id");
    for (const EntityMapping::Column& column : columns)
        select += QStringLiteral(", t.\"%1\"").arg(column.column);
    const QString sql = QStringLiteral("SELECT %1 FROM %3 \"%2\" t ON t.id = j.value")
                            .arg(select, mapping.table, kListedRows);
    inChunks(unread, [&](std::span<Object* const> chunk) {
        std::unordered_map<qint64, Object*> byRow;
        std::vector<qint64> rows;
        for (Object* object : chunk) {
            if (byRow.emplace(object->objectID().row, object).second)
                rows.push_back(object->objectID().row);
        }
        std::sort(rows.begin(), rows.end());
        StatementUse statement = m_db.cached(sql);
        statement->bind(1, rowList(rows));
        while (statement->step()) {
            Object* object = byRow.at(statement->int64(0));
            int at = 1;
            // Set while still marked unread: a value not read yet is in no index of the
            // context, so there is no old value to read and no index to tell.
            for (const EntityMapping::Column& column : columns) {
                const PropertyInfo& property = *column.property;
                if (object->isFault(property))
                    object->setPrimitiveValue(property,
                                              readColumn(*statement, at, property.storage));
                ++at;
            }
        }
        statement->reset();
    });
}

void Context::prefetchSavedLongText(const PropertyInfo& property)
{
    // By name: the objects of a save may be of several classes sharing a text.
    const QStringList readBefore = m_longTextsRead;
    if (readBefore.contains(property.name))
        return;
    m_longTextsRead << property.name;
    std::unordered_map<const EntityMapping*, std::vector<Object*>> byEntity;
    for (Object* object : m_longTextsOnFirstRead) {
        if (!object || object->objectID().isTemporary() || object->isDeleted())
            continue;
        if (const EntityMapping* mapping = m_mapping.forObject(*object))
            byEntity[mapping].push_back(object);
    }
    for (const auto& [mapping, stored] : byEntity) {
        // A text the hooks build from others is read alone, where a hook asks for the one held;
        // one they build from goes with the others they build from, in one pass over the rows.
        std::vector<EntityMapping::Column> columns;
        // A short text left unread by the open is read alone.
        if (const EntityMapping::Column* own = mapping->attribute(property);
            own && property.readOnFirstUse)
            columns.push_back(*own);
        for (const EntityMapping::Column& column : mapping->lazyAttributes) {
            const PropertyInfo& text = *column.property;
            if (!property.readOnFirstUse &&
                (text.name == property.name || (!property.rebuiltBySave && !text.rebuiltBySave &&
                                                !readBefore.contains(text.name))))
                columns.push_back(column);
        }
        for (const EntityMapping::Column& column : columns) {
            if (!m_longTextsRead.contains(column.property->name))
                m_longTextsRead << column.property->name;
        }
        if (stored.size() > 1 && !columns.empty())
            prefetchLongTexts(*mapping, columns, stored);
    }
}

bool Context::hooksReadSavedRows() const
{
    // Both lists are emptied when the hooks are done.
    return m_longTextsOnFirstRead.size() > 1 && !m_longTextsRead.isEmpty();
}

void Context::prefetchToMany(const EntityMapping::ToMany& toMany,
                             const std::vector<Object*>& owners, std::vector<Object*>& parts)
{
    const QString sql =
        toMany.isJoin()
            ? QStringLiteral("SELECT t.\"%1\", t.\"%2\" FROM %4 \"%3\" t ON t.\"%1\" = j.value")
                  .arg(toMany.ownerColumn, toMany.memberColumn, toMany.joinTable, kListedRows)
            : QStringLiteral("SELECT t.\"%1\", t.id FROM %3 \"%2\" t ON t.\"%1\" = j.value")
                  .arg(toMany.memberForeignKey, toMany.memberTable, kListedRows);
    inChunks(owners, [&](std::span<Object* const> chunk) {
        std::vector<qint64> ownerRows;
        ownerRows.reserve(chunk.size());
        for (const Object* owner : chunk)
            ownerRows.push_back(owner->objectID().row);
        std::sort(ownerRows.begin(), ownerRows.end());
        ownerRows.erase(std::unique(ownerRows.begin(), ownerRows.end()), ownerRows.end());
        QHash<qint64, std::vector<qint64>> membersOf;
        std::vector<qint64> memberRows;
        {
            StatementUse statement = m_db.cached(sql);
            statement->bind(1, rowList(ownerRows));
            while (statement->step()) {
                membersOf[statement->int64(0)].push_back(statement->int64(1));
                memberRows.push_back(statement->int64(1));
            }
            statement->reset();
        }
        loadRows(toMany.memberTable, std::move(memberRows), 1);
        const std::vector<qint64> none;
        for (Object* owner : chunk) {
            const auto found = membersOf.constFind(owner->objectID().row);
            assignMembers(*owner, *toMany.property, toMany,
                          found == membersOf.cend() ? none : *found);
            // The members held by their own foreign key are parts of the owner (its stories,
            // credits, links): a walk over the owner reads them too.
            if (!toMany.isJoin()) {
                for (Object* member : *toMany.property->accessor->members(*owner))
                    parts.push_back(member);
            }
        }
    });
}

void Context::loadRows(const QString& table, std::vector<qint64> rows, int depth)
{
    const TableRows& loaded = tableRows(table);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [&](qint64 row) { return loaded.rows.contains(row); });
    if (rows.empty())
        return;
    for (const EntityMapping* mapping : m_mapping.entitiesOfTable(table)) {
        const QString onlyEntity =
            mapping->sharedTable ? QStringLiteral(" AND t.entity = ?") : QString();
        const auto bindRows = [&](SqliteStatement& statement, const QString& list) {
            statement.bind(1, list);
            if (mapping->sharedTable)
                statement.bind(2, mapping->entity);
        };
        // The rows' references, all in one query; each table they lead to is read once.
        QStringList referenceColumns;
        QStringList targetTables;
        std::vector<qsizetype> targetOfColumn;
        for (const EntityMapping::ToOne& toOne : mapping->toOnes) {
            if (depth <= 0 || toOne.targetTable.isEmpty())
                continue;
            referenceColumns << QStringLiteral("t.\"%1\"").arg(toOne.column);
            if (!targetTables.contains(toOne.targetTable))
                targetTables << toOne.targetTable;
            targetOfColumn.push_back(targetTables.indexOf(toOne.targetTable));
        }
        const QString referenceSql =
            referenceColumns.isEmpty()
                ? QString()
                : QStringLiteral("SELECT %1 FROM %3 \"%2\" t ON t.id = j.value%4")
                      .arg(referenceColumns.join(u", "), table, kListedRows, onlyEntity);
        inChunks(rows, [&](std::span<const qint64> chunk) {
            const QString list = rowList(chunk);
            // The references first, so the rows link to loaded objects rather than reading each
            // target on its own. Repeated targets are dropped by the load, without a temporary
            // index here.
            if (!referenceSql.isEmpty()) {
                std::vector<std::vector<qint64>> targets(std::size_t(targetTables.size()));
                {
                    StatementUse statement = m_db.cached(referenceSql);
                    bindRows(*statement, list);
                    while (statement->step()) {
                        for (std::size_t i = 0; i < targetOfColumn.size(); ++i) {
                            if (!statement->isNull(int(i)))
                                targets[std::size_t(targetOfColumn[i])].push_back(
                                    statement->int64(int(i)));
                        }
                    }
                    statement->reset();
                }
                for (std::size_t i = 0; i < targets.size(); ++i)
                    loadRows(targetTables[qsizetype(i)], std::move(targets[i]), depth - 1);
            }
            // Cached: following a row's reference reads through other statements only.
            StatementUse statement =
                m_db.cached(QStringLiteral("SELECT %1 FROM %3 \"%2\" t ON t.id = j.value%4")
                                .arg(mapping->qualifiedSelectList, table, kListedRows, onlyEntity));
            bindRows(*statement, list);
            const RowTarget target = rowTarget(*mapping);
            while (statement->step())
                materializeRow(target, *statement);
            statement->reset();
        });
    }
}

} // namespace cv::model
