// Discarding unsaved changes: rolling a whole context back, or one object back to its row.

#include "model/store/Context.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/MatchIndex.h"
#include "model/core/Object.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/StoreValues.h"

#include <algorithm>
#include <map>

namespace cv::model
{

namespace
{

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The names of the properties whose "changed" bits are set.
QSet<QString> changedKeys(const Object& object, std::span<const std::uint64_t> bits)
{
    QSet<QString> keys;
    for (const PropertyInfo* property : object.classInfo().properties()) {
        const size_t word = size_t(property->index / 64);
        if (word < bits.size() && (bits[word] >> (property->index % 64)) & 1u)
            keys.insert(property->name);
    }
    return keys;
}

} // namespace

bool Context::isDeletedHere(const QString& table, qint64 row) const
{
    return std::any_of(m_deleted.begin(), m_deleted.end(),
                       [&](const auto& object) {
                           return object->objectID().row == row &&
                                  m_mapping.forObject(*object)->table == table;
                       }) ||
           (!m_deletedUnread.empty() &&
            std::ranges::any_of(m_mapping.entitiesOfTable(table), [&](const EntityMapping* e) {
                return m_deletedIds.contains(ObjectId{e->entity, row});
            }));
}

void Context::detachUnloadedHolders(Object& object)
{
    for (const PropertyInfo* property : object.classInfo().properties()) {
        if (property->kind != PropertyKind::ToMany || !object.isFault(*property))
            continue;
        const EntityMapping* mapping = m_mapping.forObject(object);
        const EntityMapping::ToMany* toMany = mapping ? mapping->toMany(*property) : nullptr;
        if (!toMany || toMany->memberTable.isEmpty())
            continue;
        const auto rows = m_tables.find(toMany->memberTable);
        if (rows == m_tables.end() || rows->second.rows.empty())
            continue; // nothing in memory can hold it
        if (m_role == Role::Main && !toMany->isJoin() && rows->second.loaded) {
            // Gathers every owner's members from the loaded rows in one pass; the caller then
            // finds them on this side.
            property->accessor->members(object);
            continue;
        }
        const QString& inverseName = property->inverseNameFor(object.entityName());
        for (const auto& [row, member] : rows->second.rows) {
            const PropertyInfo* inverse = member->classInfo().property(inverseName);
            if (!inverse)
                continue;
            if (inverse->kind == PropertyKind::ToOne) {
                if (inverse->accessor->readOne(*member) != &object)
                    continue;
                inverse->accessor->writeOne(*member, nullptr);
            } else if (inverse->kind != PropertyKind::ToMany || member->isFault(*inverse) ||
                       !inverse->accessor->members(*member)->remove(&object)) {
                continue;
            }
            noteUpdated(*member, inverse->name);
        }
    }
}

void Context::forgetChange(Object& object, const PropertyInfo& property)
{
    if (m_updated.unmark(object, property.index))
        object.setLifecycle(object.lifecycle() & ~Object::Updated);
}

bool Context::reloadRow(Object& object)
{
    const EntityMapping* mapping = m_mapping.forObject(object);
    if (!mapping || object.objectID().isTemporary())
        return false;
    StatementUse use = m_db.cached(QStringLiteral("SELECT %1 FROM \"%2\" WHERE id = ?")
                                       .arg(mapping->selectList, mapping->table));
    SqliteStatement& row = *use;
    row.bind(1, object.objectID().row);
    noteStoredValuesReplaced();
    if (!row.step())
        return false;
    int column = mapping->firstAttributeColumn();
    for (const auto& a : mapping->attributes)
        object.setPrimitiveValue(*a.property, readColumn(row, column++, a.property->storage));
    for (const auto& a : mapping->lazyAttributes)
        object.setFault(*a.property, true);
    std::vector<std::pair<const EntityMapping::ToOne*, qint64>> keys;
    for (const auto& t : mapping->toOnes) {
        keys.emplace_back(&t, row.isNull(column) ? 0 : row.int64(column));
        ++column;
    }
    // Free the statement before following references: loading them may reuse it.
    row.reset();
    for (const auto& [toOne, key] : keys) {
        // A target this context deleted stays deleted: the reference reads nil.
        Object* target = key && !isDeletedHere(toOne->targetTable, key)
                             ? loadAny(toOne->targetTable, key)
                             : nullptr;
        linkPrimitive(object, *toOne->property, target);
    }
    return true;
}

void Context::restoreToMany(Object& object, const PropertyInfo& property)
{
    const EntityMapping* mapping = m_mapping.forObject(object);
    const EntityMapping::ToMany* toMany = mapping ? mapping->toMany(property) : nullptr;
    if (!toMany || toMany->memberTable.isEmpty() || object.isFault(property))
        return;
    std::vector<qint64> rows;
    if (toMany->isJoin()) {
        SqliteStatement statement(m_db,
                                  QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                      .arg(quoted(toMany->memberColumn), quoted(toMany->joinTable),
                                           quoted(toMany->ownerColumn)));
        statement.bind(1, object.objectID().row);
        while (statement.step())
            rows.push_back(statement.int64(0));
    } else if (!toMany->memberForeignKey.isEmpty()) {
        SqliteStatement statement(
            m_db, QStringLiteral("SELECT id FROM %1 WHERE %2 = ?")
                      .arg(quoted(toMany->memberTable), quoted(toMany->memberForeignKey)));
        statement.bind(1, object.objectID().row);
        while (statement.step())
            rows.push_back(statement.int64(0));
    }
    ObjectSet stored;
    for (qint64 row : rows) {
        if (isDeletedHere(toMany->memberTable, row))
            continue;
        Object* member = loadAny(toMany->memberTable, row);
        if (member && !member->isDeleted() &&
            classes().isSubentity(member->entityName(), property.destinationEntity))
            stored.insert(member);
    }
    const std::vector<Object*> current = property.accessor->members(object)->items();

    // The members that differ take their side back too, so both sides agree afterwards.
    auto restoreMember = [&](Object* member, bool storedMember) {
        const PropertyInfo* inverse =
            member->classInfo().property(property.inverseNameFor(object.entityName()));
        if (!inverse)
            return;
        if (inverse->kind == PropertyKind::ToOne) {
            if (!storedMember && inverse->accessor->readOne(*member) != &object)
                return;
            Object* target = nullptr;
            if (!member->objectID().isTemporary()) {
                const EntityMapping* memberMapping = m_mapping.forObject(*member);
                const QString column =
                    memberMapping ? memberMapping->columnOf(*inverse) : QString();
                const EntityMapping::ToOne* link =
                    memberMapping ? memberMapping->toOne(*inverse) : nullptr;
                if (!column.isEmpty() && link) {
                    qint64 key = 0;
                    {
                        StatementUse read =
                            m_db.cached(QStringLiteral("SELECT %1 FROM %2 WHERE id = ?")
                                            .arg(quoted(column), quoted(memberMapping->table)));
                        read->bind(1, member->objectID().row);
                        key = read->step() && !read->isNull(0) ? read->int64(0) : 0;
                    }
                    if (key && !isDeletedHere(link->targetTable, key))
                        target = loadAny(link->targetTable, key);
                }
            }
            linkPrimitive(*member, *inverse, target);
        } else if (!member->isFault(*inverse)) {
            ObjectSet* set = inverse->accessor->members(*member);
            if (storedMember)
                set->insert(&object);
            else
                set->remove(&object);
        }
        forgetChange(*member, *inverse);
        noteUpdated(*member, inverse->name);
        m_joinChanges.eraseBetween(&object, member);
    };
    for (Object* member : current) {
        if (!stored.contains(member))
            restoreMember(member, false);
    }
    for (Object* member : stored) {
        if (std::find(current.begin(), current.end(), member) == current.end())
            restoreMember(member, true);
    }
    // Read again in the stored order on the next touch.
    property.accessor->members(object)->clear();
    object.setFault(property, true);
}

bool Context::refresh(Object& object)
{
    checkThread();
    if (object.context() != this || object.isDeleted() || object.isInserted())
        return false;
    forgetMatches(); // the stored values come back past the change funnel
    QSet<QString> keys = changedKeys(object, m_updated.changed(object));
    // What another context saved shows too: compare what the object holds now.
    std::vector<std::pair<const PropertyInfo*, Value>> before;
    for (const PropertyInfo* property : object.classInfo().properties()) {
        if ((property->kind == PropertyKind::Attribute && !object.isFault(*property)) ||
            property->kind == PropertyKind::ToOne)
            before.emplace_back(property, object.value(*property));
    }
    if (!reloadRow(object)) {
        // Deleted and saved elsewhere: gone here as if that save had been merged.
        SaveSummary gone;
        gone.deleted.push_back(object.objectID());
        mergeChanges(gone);
        return false;
    }
    forgetLookupIndexes(); // the row came back by primitive writes
    for (const PropertyInfo* property : object.classInfo().properties()) {
        if (property->kind == PropertyKind::ToMany)
            restoreToMany(object, *property);
    }
    m_joinChanges.eraseInvolving(&object);
    forgetUpdated(object);
    object.setLifecycle(Object::None);
    for (const auto& [property, value] : before) {
        if (!(object.value(*property) == value))
            keys.insert(property->name);
    }
    for (const QString& key : std::as_const(keys))
        noteUpdated(object, key);
    processPendingChanges();
    return true;
}

void Context::discardInserted(Object& object)
{
    unlinkEverywhere(object);
    std::erase(m_pending.inserted, &object);
    m_pending.deleted.push_back(object.objectID());
    object.setLifecycle(Object::Deleted);
    m_discarded.push_back(takeOut(object));
}

void Context::rollback()
{
    checkThread();
    processPendingChanges();
    // Every side of every unsaved relationship change is among the updated objects, so reading
    // those back (and the deleted ones) restores both sides.
    std::vector<std::pair<Object*, QSet<QString>>> restore;
    for (Object* object : m_updated.objects())
        restore.emplace_back(object, changedKeys(*object, m_updated.changed(*object)));
    const std::vector<Object*> inserted = m_inserted.items();
    for (Object* object : inserted)
        discardInserted(*object);
    m_inserted.clear();
    std::vector<std::unique_ptr<Object>> deleted = std::move(m_deleted);
    m_deleted.clear();
    m_deletedIds.clear();
    // Rows deleted unread are stored rows still: read again, they join the lists read since
    // (which skipped them), and observers already told of their deletion hear of them as
    // inserted.
    std::vector<ObjectId> unreadBack = std::move(m_deletedUnread);
    m_deletedUnread.clear();
    if (!unreadBack.empty()) {
        // Those still pending were never told; the others were.
        QSet<ObjectId> told(unreadBack.begin(), unreadBack.end());
        std::erase_if(m_pending.deleted, [&](const ObjectId& id) { return told.remove(id); });
        std::map<QString, std::vector<qint64>> byTable;
        for (const ObjectId& id : unreadBack) {
            if (const EntityMapping* mapping = m_mapping.forEntity(id.entity))
                byTable[mapping->table].push_back(id.row);
        }
        for (auto& [table, rows] : byTable)
            loadRows(table, std::move(rows), 0);
        for (const ObjectId& id : unreadBack) {
            const EntityMapping* mapping = told.contains(id) ? m_mapping.forEntity(id.entity)
                                                             : nullptr;
            if (Object* object = mapping ? findLoaded(mapping->table, id.row) : nullptr)
                m_pending.inserted.push_back(object);
        }
    }
    // Values come back by primitive writes, which the lookup indexes do not follow.
    forgetLookupIndexes();
    forgetMatches();
    for (auto& owned : deleted) {
        Object* object = owned.get();
        if (object->isInserted()) {
            // Never stored; its links were cut when it was deleted.
            m_discarded.push_back(std::move(owned));
            continue;
        }
        tableRows(m_mapping.forObject(*object)->table).rows[object->objectID().row] =
            std::move(owned);
        object->setLifecycle(Object::None);
        std::erase(m_pending.deleted, object->objectID());
        m_pending.inserted.push_back(object);
        restore.emplace_back(object, QSet<QString>());
    }
    forgetAllUpdated();
    m_joinChanges.clear();

    SaveSummary gone; // rows another context deleted meanwhile
    for (auto& [object, keys] : restore) {
        object->setLifecycle(Object::None);
        if (!reloadRow(*object)) {
            gone.deleted.push_back(object->objectID());
            continue;
        }
        for (const QString& key : std::as_const(keys))
            noteUpdated(*object, key);
    }
    // Relationships last: every to-one is back, so the sets are read again from a consistent
    // state on their next touch.
    for (const auto& [object, keys] : restore) {
        for (const PropertyInfo* property : object->classInfo().properties()) {
            if (property->kind != PropertyKind::ToMany || object->isFault(*property))
                continue;
            property->accessor->members(*object)->clear();
            object->setFault(*property, true);
        }
    }
    if (m_undo)
        m_undo->clear();
    if (!gone.deleted.empty())
        mergeChanges(gone); // tells the observers too
    else
        processPendingChanges();
    // Nothing is unsaved any more: find-or-create's index may learn the stored names again.
    if (MatchIndex* matches = matchIndex())
        matches->nothingUnsaved();
}

} // namespace cv::model
