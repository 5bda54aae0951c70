// Merging the saves of the store's other contexts into this one.

#include "model/store/Context.h"

#include "model/core/ClassInfo.h"
#include "model/core/MatchIndex.h"
#include "model/core/Object.h"
#include "model/store/RowLists.h"
#include "model/store/SaveSummary.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"
#include "model/store/StoreValues.h"

#include <algorithm>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace cv::model
{

void Context::storeDidSave(std::shared_ptr<const SaveSummary> summary)
{
    {
        std::lock_guard lock(m_inboxMutex);
        m_inbox.push_back(std::move(summary));
    }
    // Contexts whose thread runs an event loop merge promptly; the others merge at their next
    // fetch or save.
    m_receiver->post();
}

void Context::mergePendingSaves()
{
    checkThread();
    std::vector<std::shared_ptr<const SaveSummary>> inbox;
    {
        std::lock_guard lock(m_inboxMutex);
        inbox.swap(m_inbox);
    }
    if (!inbox.empty() && m_reading) {
        // A snapshot older than the merged saves would read their rows as they were.
        closeReadTransaction();
        openReadTransaction();
    }
    for (const auto& summary : inbox)
        mergeChanges(*summary);
}

void Context::unlinkEverywhere(Object& object)
{
    // Holders reached only from their own side would otherwise keep a pointer to it.
    detachUnloadedHolders(object);
    for (const PropertyInfo* property : object.classInfo().properties()) {
        if (property->kind == PropertyKind::ToOne) {
            linkPrimitive(object, *property, nullptr);
        } else if (property->kind == PropertyKind::ToMany && !object.isFault(*property)) {
            const std::vector<Object*> members = property->accessor->members(object)->items();
            for (Object* member : members) {
                const PropertyInfo* inverse =
                    member->classInfo().property(property->inverseNameFor(object.entityName()));
                if (!inverse || member->isFault(*inverse))
                    continue;
                if (inverse->kind == PropertyKind::ToOne)
                    inverse->accessor->writeOne(*member, nullptr);
                else
                    inverse->accessor->members(*member)->remove(&object);
            }
            property->accessor->members(object)->clear();
        }
    }
}

bool Context::hasPendingLink(const QString& joinTable, const Object* a, const Object* b) const
{
    return m_joinChanges.hasLink(joinTable, a, b);
}

void Context::cascadeMergedDeletions(const SaveSummary& summary)
{
    // The other context cascaded over the records it knew; those made here and not yet saved
    // follow the same delete rule now, as they would had the deletion been made here.
    QSet<const Object*> deleted;
    for (const ObjectId& id : summary.deleted) {
        const EntityMapping* mapping = m_mapping.forEntity(id.entity);
        if (const Object* object = mapping ? findLoaded(mapping->table, id.row) : nullptr)
            deleted.insert(object);
    }
    if (deleted.isEmpty())
        return;
    const std::vector<Object*> unsaved = m_inserted.items();
    for (Object* object : unsaved) {
        if (object->isDeleted())
            continue;
        for (const PropertyInfo* property : object->classInfo().properties()) {
            if (property->kind != PropertyKind::ToOne)
                continue;
            const Object* target = object->toOne(*property);
            if (!target || !deleted.contains(target))
                continue;
            const PropertyInfo* inverse =
                target->classInfo().property(property->inverseNameFor(object->entityName()));
            if (inverse && inverse->deleteRule == DeleteRule::Cascade) {
                deleteObject(*object);
                break;
            }
        }
    }
}

void Context::mergeChanges(const SaveSummary& summary)
{
    checkThread();
    if (summary.origin == this)
        return;
    m_merging = true;
    // A merge writes values and links past the change funnel. It leaves this context's unsaved
    // objects unsaved: find-or-create's index keeps track of them.
    forgetLookupIndexes();
    if (MatchIndex* matches = matchIndex())
        matches->storeChanged();
    try {
        cascadeMergedDeletions(summary);
        mergeDeletions(summary);
        mergeInsertions(summary);
        mergeUpdates(summary);
        mergeJoinChanges(summary);
    } catch (const SqliteError&) {
        // A row that cannot be read now is read again when it is next fetched.
    }
    m_merging = false;
    processPendingChanges();
}

void Context::mergeDeletions(const SaveSummary& summary)
{
    std::unordered_set<const Object*> gone;
    for (const ObjectId& id : summary.deleted) {
        const EntityMapping* mapping = m_mapping.forEntity(id.entity);
        Object* object = mapping ? findLoaded(mapping->table, id.row) : nullptr;
        if (!object)
            continue;
        if (MatchIndex* matches = matchIndex())
            matches->objectDeleted(*object);
        unlinkEverywhere(*object);
        forgetUpdated(*object);
        // Pending links to it would otherwise outlive it and be written at the next save.
        m_joinChanges.eraseInvolving(object);
        gone.insert(object);
        m_pending.deleted.push_back(id);
        object->setLifecycle(Object::Deleted);
        m_discarded.push_back(takeOut(*object));
    }
    if (gone.empty())
        return;
    // The observers hear of the removed objects as deleted only; dropped from the pending updates
    // once for all of them, since a removal of thousands would otherwise rescan the list each.
    std::erase_if(m_pending.updated, [&](const auto& u) { return gone.count(u.first) > 0; });
    QHash<Object*, int> kept;
    std::vector<int> keptKeys;
    keptKeys.reserve(m_pending.updated.size());
    for (int i = 0; i < int(m_pending.updated.size()); ++i) {
        Object* object = m_pending.updated[size_t(i)].first;
        keptKeys.push_back(m_pendingKeys[size_t(m_pendingUpdated.value(object))]);
        kept.insert(object, i);
    }
    m_pendingUpdated = std::move(kept);
    m_pendingKeys = std::move(keptKeys);
}

void Context::mergeInsertions(const SaveSummary& summary)
{
    if (m_role != Role::Main)
        return; // loaded on demand, when asked for
    // The new rows of each table read in batches, not one query each: an import's saves bring
    // thousands.
    std::vector<QString> tables;
    std::unordered_map<QString, std::vector<qint64>> rowsByTable;
    for (const ObjectId& id : summary.inserted) {
        const EntityMapping* mapping = m_mapping.forEntity(id.entity);
        if (!mapping || !tableRows(mapping->table).loaded)
            continue;
        auto [rows, added] = rowsByTable.try_emplace(mapping->table);
        if (added)
            tables.push_back(mapping->table);
        rows->second.push_back(id.row);
    }
    for (const QString& table : tables)
        loadRows(table, rowsByTable[table], 1);
    for (const ObjectId& id : summary.inserted) {
        const EntityMapping* mapping = m_mapping.forEntity(id.entity);
        if (!mapping || !rowsByTable.count(mapping->table))
            continue;
        if (Object* object = findLoaded(mapping->table, id.row)) {
            keepMemberOrder(*object);
            m_pending.inserted.push_back(object);
        }
    }
}

void Context::mergeUpdates(const SaveSummary& summary)
{
    // The loaded objects of each entity that another context changed, read again in batches.
    std::vector<const EntityMapping*> entities;
    std::unordered_map<const EntityMapping*, std::vector<MergedRow>> byEntity;
    for (const SaveSummary::Update& update : summary.updated) {
        const EntityMapping* mapping = m_mapping.forEntity(update.object.entity);
        Object* object = mapping ? findLoaded(mapping->table, update.object.row) : nullptr;
        if (!object)
            continue;
        auto [rows, added] = byEntity.try_emplace(mapping);
        if (added)
            entities.push_back(mapping);
        rows->second.push_back({update.object.row, object, &update});
    }
    for (const EntityMapping* mapping : entities)
        mergeUpdatedRows(*mapping, byEntity[mapping]);
}

void Context::mergeUpdatedRows(const EntityMapping& mapping, std::vector<MergedRow> rows)
{
    // json_each must list each row once; an object saved twice in one summary is read once and
    // takes the keys of both updates.
    std::sort(rows.begin(), rows.end(),
              [](const MergedRow& a, const MergedRow& b) { return a.row < b.row; });
    std::vector<qint64> ids;
    ids.reserve(rows.size());
    for (const MergedRow& row : rows)
        if (ids.empty() || ids.back() != row.row)
            ids.push_back(row.row);
    const QString sql = QStringLiteral("SELECT %1 FROM %3 \"%2\" t ON t.id = j.value")
                            .arg(mapping.qualifiedSelectList, mapping.table, rowlists::kListedRows);
    rowlists::inChunks(ids, [&](std::span<const qint64> chunk) {
        std::vector<MergedReference> references;
        {
            StatementUse statement = m_db.cached(sql);
            statement->bind(1, rowlists::rowList(chunk));
            while (statement->step()) {
                const qint64 id = statement->int64(0);
                auto match = std::lower_bound(
                    rows.begin(), rows.end(), id,
                    [](const MergedRow& row, qint64 wanted) { return row.row < wanted; });
                for (; match != rows.end() && match->row == id; ++match)
                    applyMergedRow(*match, mapping, *statement, references);
            }
            statement->reset();
        }
        // Followed once the statement is free: a reference may read its target's row.
        for (const MergedReference& reference : references) {
            const EntityMapping::ToOne* toOne = mapping.toOne(*reference.property);
            linkPrimitive(*reference.object, *reference.property,
                          reference.target ? loadAny(toOne->targetTable, reference.target)
                                           : nullptr);
        }
        for (const MergedRow& row : rows) {
            if (row.reordered && std::binary_search(chunk.begin(), chunk.end(), row.row))
                keepMemberOrder(*row.object);
        }
    });
}

void Context::applyMergedRow(MergedRow& merged, const EntityMapping& mapping,
                             const SqliteStatement& row, std::vector<MergedReference>& references)
{
    Object& object = *merged.object;
    bool referenced = false;
    noteStoredValuesReplaced();
    for (const QString& key : merged.update->keys) {
        const PropertyInfo* property = object.classInfo().property(key);
        // An unsaved edit of the same property in this context wins.
        if (!property || isChanged(object, *property))
            continue;
        int column = mapping.firstAttributeColumn();
        for (const auto& a : mapping.attributes) {
            if (a.property == property)
                object.setPrimitiveValue(*property, readColumn(row, column, property->storage));
            ++column;
        }
        for (const auto& a : mapping.lazyAttributes) {
            if (a.property == property)
                object.setFault(*property, true);
        }
        column = mapping.firstForeignKeyColumn();
        for (const auto& t : mapping.toOnes) {
            if (t.property == property) {
                references.push_back(
                    {&object, property, row.isNull(column) ? 0 : row.int64(column)});
                referenced = true;
            }
            ++column;
        }
        noteUpdated(object, key);
    }
    merged.reordered =
        referenced || std::any_of(merged.update->keys.begin(), merged.update->keys.end(),
                                  [&](const QString& key) { return m_orderKeys.contains(key); });
}

void Context::mergeJoinChanges(const SaveSummary& summary)
{
    for (const SaveSummary::JoinChange& change : summary.joinChanges) {
        const EntityMapping* ownerMapping = m_mapping.forEntity(change.owner.entity);
        const EntityMapping* memberMapping = m_mapping.forEntity(change.member.entity);
        Object* owner = ownerMapping ? findLoaded(ownerMapping->table, change.owner.row) : nullptr;
        Object* member =
            memberMapping ? findLoaded(memberMapping->table, change.member.row) : nullptr;
        if (!owner || !member)
            continue;
        // An unsaved edit of this very link wins; every other link is merged into both
        // sides, even where this context edited other members, so the sides agree.
        if (hasPendingLink(change.joinTable, owner, member))
            continue;
        const PropertyInfo* property = owner->classInfo().property(change.ownerKey);
        const PropertyInfo* inverse =
            property ? member->classInfo().property(property->inverseNameFor(owner->entityName()))
                     : nullptr;
        for (auto [side, p, other] :
             {std::tuple{owner, property, member}, std::tuple{member, inverse, owner}}) {
            if (!p || side->isFault(*p))
                continue;
            ObjectSet* set = p->accessor->members(*side);
            if (change.added)
                set->insert(other);
            else
                set->remove(other);
            noteUpdated(*side, p->name);
        }
    }
}

} // namespace cv::model
