// Deleting every member of many owners' lists: the stored members of unread lists go by their
// rows, with no object made of each only to be deleted.

#include "model/store/Context.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"
#include "model/store/RowLists.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <span>

namespace cv::model
{

namespace
{

// The mapping of the members of `toMany` when their rows can be deleted without reading them:
// one entity in its own table, linked to its owner by its own foreign key, and each of its
// relationships a reference its row holds, owning nothing and being no other row's one partner.
// Deleting such a row then leaves no stored link behind and no record of its own.
const EntityMapping* membersDeletedByRow(const SchemaMapping& schema,
                                         const EntityMapping::ToMany& toMany,
                                         const PropertyInfo& property)
{
    if (toMany.isJoin() || toMany.memberForeignKey.isEmpty() || toMany.memberTable.isEmpty())
        return nullptr;
    const auto entities = schema.entitiesOfTable(toMany.memberTable);
    if (entities.size() != 1 || entities.front()->sharedTable || !entities.front()->classInfo)
        return nullptr;
    const EntityMapping& members = *entities.front();
    if (members.entity != property.destinationEntity)
        return nullptr;
    for (const PropertyInfo* own : members.classInfo->properties()) {
        if (own->kind == PropertyKind::ToMany)
            return nullptr;
        if (own->kind != PropertyKind::ToOne)
            continue;
        const auto held = std::ranges::find(members.toOnes, own, &EntityMapping::ToOne::property);
        if (own->deleteRule == DeleteRule::Cascade || held == members.toOnes.end() ||
            (held->inverse && held->inverse->kind != PropertyKind::ToMany))
            return nullptr;
    }
    return &members;
}

} // namespace

void Context::deleteAllMembersForGood(const std::vector<Object*>& owners,
                                      const PropertyInfo& toMany)
{
    checkThread();
    if (m_role != Role::Main || toMany.kind != PropertyKind::ToMany) {
        ObjectContext::deleteAllMembersForGood(owners, toMany);
        return;
    }
    // The owners whose stored members are read by row: their list is unread and their mapping
    // keeps it by the members' foreign key. The others' lists are read as usual.
    const EntityMapping::ToMany* byRow = nullptr;
    const EntityMapping* memberMapping = nullptr;
    std::vector<Object*> unread;
    std::vector<Object*> members;
    std::vector<qint64> losing; // the rows of the unread owners that lose a member
    const EntityMapping* ownerMapping = nullptr;
    const ClassInfo* ownerClass = nullptr;
    QString ownerEntity;
    for (Object* owner : owners) {
        if (!owner || owner->isDeleted())
            continue;
        if (&owner->classInfo() != ownerClass || owner->objectID().entity != ownerEntity) {
            ownerClass = &owner->classInfo();
            ownerEntity = owner->objectID().entity;
            ownerMapping = m_mapping.forObject(*owner);
        }
        const EntityMapping::ToMany* kept = ownerMapping ? ownerMapping->toMany(toMany) : nullptr;
        const bool readByRow =
            kept && owner->isFault(toMany) && !owner->isInserted() &&
            !owner->objectID().isTemporary() &&
            (byRow ? kept->memberTable == byRow->memberTable &&
                         kept->memberForeignKey == byRow->memberForeignKey
                   : (memberMapping = membersDeletedByRow(m_mapping, *kept, toMany)) != nullptr);
        if (readByRow) {
            byRow = kept;
            unread.push_back(owner);
            // Members this context added to the unread list are in memory only; the list is
            // looked at as it stands, not read.
            owner->setFault(toMany, false);
            for (Object* member : *toMany.accessor->members(*owner)) {
                members.push_back(member);
                losing.push_back(owner->objectID().row);
            }
            owner->setFault(toMany, true);
        } else if (owner->isFault(toMany)) {
            // Reading this one would read the lists of every owner of its table: all are
            // read then, and their members deleted as objects.
            ObjectContext::deleteAllMembersForGood(owners, toMany);
            return;
        } else {
            for (Object* member : owner->toMany(toMany))
                members.push_back(member);
        }
    }
    const QScopedValueRollback forGood(m_deletingForGood, true);
    if (unread.empty()) {
        deleteObjectsForGood(members);
        return;
    }

    // The stored members of the unread lists, read before anything is deleted.
    std::vector<qint64> ownerRows;
    ownerRows.reserve(unread.size());
    for (const Object* owner : unread)
        ownerRows.push_back(owner->objectID().row);
    std::sort(ownerRows.begin(), ownerRows.end());
    ownerRows.erase(std::unique(ownerRows.begin(), ownerRows.end()), ownerRows.end());
    std::vector<std::pair<qint64, qint64>> stored; // (owner row, member row)
    {
        StatementUse statement = m_db.cached(
            QStringLiteral("SELECT t.\"%1\", t.id FROM %3 \"%2\" t ON t.\"%1\" = j.value")
                .arg(byRow->memberForeignKey, byRow->memberTable, rowlists::kListedRows));
        rowlists::inChunks(ownerRows, [&](std::span<const qint64> chunk) {
            statement->reset();
            statement->bind(1, rowlists::rowList(chunk));
            while (statement->step())
                stored.emplace_back(statement->int64(0), statement->int64(1));
        });
        statement->reset();
    }

    // A stored member made already (a person's list read it) is deleted as an object, if its
    // owner in memory is still the one its row names; one moved elsewhere is not this list's.
    const auto ownerLink = std::ranges::find(memberMapping->toOnes, byRow->memberForeignKey,
                                             &EntityMapping::ToOne::column);
    std::vector<ObjectId> rowsAlone;
    rowsAlone.reserve(stored.size());
    const TableRows& loaded = tableRows(memberMapping->table);
    for (const auto& [ownerRow, memberRow] : stored) {
        const ObjectId id{memberMapping->entity, memberRow};
        if (m_deletedIds.contains(id))
            continue;
        if (const auto made = loaded.rows.find(memberRow); made != loaded.rows.end()) {
            Object* member = made->second.get();
            const Object* owner = ownerLink != memberMapping->toOnes.end()
                                      ? ownerLink->property->accessor->readOne(*member)
                                      : nullptr;
            if (owner && owner->objectID().row == ownerRow && owner->isFault(toMany))
                members.push_back(member);
            continue;
        }
        rowsAlone.push_back(id);
    }

    deleteObjectsForGood(members);
    // The rows alone are deleted as an object of each would be, less the object: no load makes
    // them again, the save deletes their rows and names them in its summary, and the observers
    // hear of each as deleted.
    m_deletedIds.reserve(m_deletedIds.size() + qsizetype(rowsAlone.size()));
    for (const ObjectId& id : rowsAlone) {
        m_deletedIds.insert(id);
        m_pending.deleted.push_back(id);
    }
    m_deletedUnread.insert(m_deletedUnread.end(), rowsAlone.begin(), rowsAlone.end());
    // Each owner that lost a member hears of it once, as of a member removed; the others' lists
    // are read now, and empty, as reading them would find.
    for (const auto& [ownerRow, memberRow] : stored)
        losing.push_back(ownerRow);
    std::sort(losing.begin(), losing.end());
    for (Object* owner : unread) {
        if (!std::binary_search(losing.begin(), losing.end(), owner->objectID().row)) {
            owner->setFault(toMany, false);
            toMany.accessor->members(*owner)->clear();
            continue;
        }
        markChanged(*owner, toMany);
        noteUpdated(*owner, toMany.name);
        owner->emptyUnreadList(toMany);
    }
}

} // namespace cv::model
