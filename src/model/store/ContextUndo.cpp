// Recording undo steps of the main context and replaying them.

#include "model/store/Context.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"
#include "model/store/SchemaMapping.h"

#include <algorithm>

namespace cv::model
{

// Recording takes an undo manager with registration enabled and none of the four flags set.
// replay() sets m_replaying, so the setters it calls aren't recorded as new steps.
bool Context::recordsUndo() const
{
    return m_undo && !m_replaying && !m_merging && !m_runningSaveHooks && !m_deletingForGood &&
           m_undo->isRegistrationEnabled();
}

// Dereferences m_undo untested, so callers need a true recordsUndo() first.
void Context::record(UndoStep step)
{
    m_undo->record(std::move(step), *this);
}

// Copies attribute values, and related objects as ids rather than pointers, so that recreate() and
// restoreRelationships() can rebuild the object after it is gone. Derived and transient properties
// are left out.
UndoStep Context::snapshot(Object& object, UndoStep::Kind kind) const
{
    UndoStep step;
    step.kind = kind;
    step.object = object.objectID();
    for (const PropertyInfo* property : object.classInfo().properties()) {
        switch (property->kind) {
        case PropertyKind::Attribute:
            step.attributes.emplace_back(property->name, object.value(*property));
            break;
        case PropertyKind::ToOne: {
            std::vector<ObjectId> ids;
            // An unset to-one still gets an entry, with an empty id list; restoreRelationships()
            // tells it from a target that can no longer be found.
            if (Object* target = object.toOne(*property))
                ids.push_back(target->objectID());
            step.relationships.emplace_back(property->name, std::move(ids));
            break;
        }
        case PropertyKind::ToMany: {
            std::vector<ObjectId> ids;
            for (Object* member : object.toMany(*property))
                ids.push_back(member->objectID());
            step.relationships.emplace_back(property->name, std::move(ids));
            break;
        }
        case PropertyKind::Derived:
        case PropertyKind::Transient:
            break;
        }
    }
    return step;
}

// Follows m_remap to the newest id, then looks in memory before loading. With A mapped to B and B
// to C, a step naming A finds C after two hops; the limit of 64 ends the walk should the map hold
// a cycle. Null means unknown entity, null id, deleted, or not to be found.
Object* Context::resolve(const ObjectId& original)
{
    ObjectId id = original;
    // Saves and re-creations give objects new ids; steps recorded earlier name the old ones.
    for (int hops = 0; hops < 64; ++hops) {
        const auto next = m_remap.constFind(id);
        if (next == m_remap.constEnd())
            break;
        id = *next;
    }
    const EntityMapping* mapping = m_mapping.forEntity(id.entity);
    if (!mapping || id.isNull())
        return nullptr;
    if (Object* object = findLoaded(mapping->table, id.row))
        return object;
    // An unsaved object exists in memory only, so a temporary id not found there has no row to
    // load.
    if (id.isTemporary())
        return nullptr;
    // Must come before any loading: a deleted object waits in m_deleted for revive(), and loading
    // its row would make a second object for the same id.
    if (m_deletedIds.contains(id))
        return nullptr;
    if (m_role == Role::Main) {
        ensureTableLoaded(mapping->table);
        if (Object* object = findLoaded(mapping->table, id.row))
            return object;
    }
    return loadRow(*mapping, id.row);
}

// Puts the very object that was deleted back into the context, so pointers to it stay good. Null
// when the id isn't among the deleted ones; replay() then falls back on recreate().
Object* Context::revive(const ObjectId& original)
{
    ObjectId id = original;
    for (int hops = 0; hops < 64 && m_remap.contains(id); ++hops)
        id = m_remap.value(id);
    if (!m_deletedIds.contains(id))
        return nullptr;
    // Undo revives in the reverse order of deleting: the object is found at the back.
    const auto it = std::find_if(m_deleted.rbegin(), m_deleted.rend(),
                                 [&](const auto& d) { return d->objectID() == id; });
    if (it == m_deleted.rend())
        return nullptr;
    std::unique_ptr<Object> owned = std::move(*it);
    // The base of a reverse iterator lies one past its element, hence the step: for the last of
    // three, next(it).base() points at index 2. The emptied slot must go, as the search above
    // dereferences every entry.
    m_deleted.erase(std::next(it).base());
    m_deletedIds.remove(id);
    Object* object = owned.get();
    const EntityMapping& mapping = *m_mapping.forObject(*object);
    tableRows(mapping.table).rows[id.row] = std::move(owned);
    object->setLifecycle(object->lifecycle() & ~Object::Deleted);
    // Deleted before its first save, it still needs inserting at the next one.
    if (object->isInserted())
        m_inserted.add(object);
    indexObject(*object, true);
    std::erase(m_pending.deleted, id);
    m_pending.inserted.push_back(object);
    return object;
}

// Makes a new object under a new id and maps the old id to it, so other steps naming the old one
// reach it through resolve(). Attributes the class no longer has are skipped; relationships are
// left to restoreRelationships().
Object* Context::recreate(const UndoStep& step)
{
    Object* object = insertNewObject(step.object.entity);
    if (!object)
        return nullptr;
    for (const auto& [key, value] : step.attributes) {
        if (const PropertyInfo* property = object->classInfo().property(key))
            object->setValue(*property, value);
    }
    m_remap.insert(step.object, object->objectID());
    return object;
}

void Context::restoreRelationships(Object& object, const UndoStep& step)
{
    for (const auto& [key, ids] : step.relationships) {
        const PropertyInfo* property = object.classInfo().property(key);
        if (!property)
            continue;
        if (property->kind == PropertyKind::ToOne) {
            Object* target = ids.empty() ? nullptr : resolve(ids.front());
            // A recorded target that can't be resolved leaves the relationship as it is; only a
            // recorded empty one clears it.
            if (target || ids.empty())
                object.setToOne(*property, target);
            keepMemberOrder(object);
        } else if (property->kind == PropertyKind::ToMany) {
            for (const ObjectId& id : ids) {
                if (Object* member = resolve(id))
                    object.addToMany(*property, member);
            }
        }
    }
}

void Context::replay(const UndoStep& step, UndoDirection direction)
{
    checkThread();
    const bool undo = direction == UndoDirection::Undo;
    m_replaying = true;
    forgetMatches(); // a replay brings objects and values back past the change funnel
    switch (step.kind) {
    case UndoStep::Kind::AttributeChange:
        if (Object* object = resolve(step.object)) {
            if (const PropertyInfo* property = object->classInfo().property(step.key))
                object->setValue(*property, undo ? step.oldValue : step.newValue);
        }
        break;
    case UndoStep::Kind::RelationshipChange: {
        Object* object = resolve(step.object);
        const PropertyInfo* property = object ? object->classInfo().property(step.key) : nullptr;
        if (!property)
            break;
        // If a change added B and removed A, undo takes B out and puts A back; redo does the
        // opposite.
        const auto& gone = undo ? step.added : step.removed;
        const auto& back = undo ? step.removed : step.added;
        if (property->kind == PropertyKind::ToOne) {
            object->setToOne(*property, back.empty() ? nullptr : resolve(back.front()));
        } else {
            for (const ObjectId& id : gone) {
                if (Object* member = resolve(id))
                    object->removeFromMany(*property, member);
            }
            for (const ObjectId& id : back) {
                if (Object* member = resolve(id))
                    object->addToMany(*property, member);
            }
        }
        break;
    }
    case UndoStep::Kind::Insert:
    case UndoStep::Kind::Delete: {
        // Undoing an insert and redoing a delete both remove the object; redoing an insert and
        // undoing a delete both bring it back.
        const bool removes = (step.kind == UndoStep::Kind::Insert) == undo;
        if (removes) {
            if (Object* object = resolve(step.object))
                deleteObject(*object);
        } else {
            Object* object = revive(step.object);
            if (!object)
                object = recreate(step);
            if (object)
                restoreRelationships(*object, step);
        }
        break;
    }
    }
    m_replaying = false;
    processPendingChanges();
}

} // namespace cv::model
