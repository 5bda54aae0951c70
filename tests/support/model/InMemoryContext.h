/*
 * Stands in for a stored object context by owning its objects in a vector. Inserting creates,
 * numbers and attaches an object; deleting only marks it, so pointers in fetch results and in the
 * change log stay valid as long as the context lives. Attribute and to-one changes are logged in
 * changes and, when a sink is given, recorded as undo steps. The sink gets m_replayer with each
 * step, which finds the object again by id and applies the old or new value while recording is
 * held off.
 */
#pragma once

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/core/UndoSink.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace cv::model::test
{

// An object context that keeps everything in memory: enough for the model's own tests (insert,
// delete, fetch, change reports, faults, undo recording) without a store.
class InMemoryContext : public ObjectContext
{
public:
    // For to-many changes oldValue is empty and member with added tells what happened; for other
    // changes member is null.
    struct Change {
        Object* object;
        const PropertyInfo* property;
        Value oldValue;
        Object* member = nullptr; // to-many changes
        bool added = false;
    };

    explicit InMemoryContext(const ClassRegistry& classes, UndoSink* undo = nullptr)
        : m_classes(classes)
        , m_undo(undo)
    {
    }

    const ClassRegistry& classes() const override { return m_classes; }

    template <class T>
    T* insert(QStringView entity = {})
    {
        // The cast is unchecked: a given entity must belong to T or a class derived from it. The
        // result is null when no object can be created.
        return static_cast<T*>(
            insertNewObject(entity.isEmpty() ? T::staticClassInfo().className() : entity));
    }

    Object* insertNewObject(QStringView name) override
    {
        const ClassInfo* info = m_classes.find(name);
        std::unique_ptr<Object> object = m_classes.createObject(name);
        if (!object)
            return nullptr;
        // The name may be an entity or a class name. One that is not among the class's entities
        // falls back to its default entity.
        const QString entity =
            info->entityNames().contains(name) ? name.toString() : info->entityName();
        // Ids count down from -1: the third object gets -3. As m_objects never shrinks, no id is
        // given twice.
        object->attach(this, ObjectId{entity, -static_cast<qint64>(m_objects.size() + 1)});
        object->setLifecycle(Object::Inserted);
        Object* raw = object.get();
        m_objects.push_back(std::move(object));
        // Called last, when the object is attached and stored, so code run from it can already
        // find the object through this context.
        raw->awakeFromInsert();
        return raw;
    }

    void deleteObject(Object& object) override { object.setLifecycle(Object::Deleted); }

    FetchResult fetch(const FetchRequest& request) override
    {
        FetchResult result;
        for (const auto& o : m_objects) {
            if (o->isDeleted())
                continue;
            const QString entity = o->entityName();
            const bool kind = request.includeSubentities
                                  ? m_classes.isSubentity(entity, request.entityName)
                                  : entity == request.entityName;
            if (kind && request.predicate.evaluate(*o))
                result.objects.push_back(o.get());
        }
        // Sorting comes before the limit, so keys 3, 1, 2 with limit 2 give 1, 2. Being stable, it
        // leaves ties in insertion order. A limit of 0 or less means no limit.
        std::stable_sort(result.objects.begin(), result.objects.end(), [&](Object* a, Object* b) {
            return compareBy(request.sortDescriptors, *a, *b) < 0;
        });
        if (request.limit > 0 && result.objects.size() > static_cast<size_t>(request.limit))
            result.objects.resize(static_cast<size_t>(request.limit));
        return result;
    }

    // The request's limit applies here too: five matches with limit 2 count as 2.
    std::optional<qint64> count(const FetchRequest& request) override
    {
        return static_cast<qint64>(fetch(request).objects.size());
    }

    // Numbers per entity like the store: after the highest held by an object of the entity on
    // first use, then counted on, so a deleted object's number is not given again.
    qint64 nextUniqueID(const Object& object) override
    {
        // Thrown before the counter is touched, so a failed call uses up no number.
        if (failNumbering)
            throw std::runtime_error("numbering failed");
        const QString entity = object.entityName();
        auto last = m_lastNumber.find(entity);
        // The scan includes deleted objects but not those of subentities, which are numbered
        // apart. With 3 and 7 in use the first call returns 8, the next 9; with none it returns 1.
        if (last == m_lastNumber.end()) {
            qint64 highest = 0;
            for (const auto& o : m_objects) {
                const PropertyInfo* p = o->propertyNamed(u"UniqueID");
                if (p && o->entityName() == entity)
                    highest = std::max(highest, o->value(*p).toInt());
            }
            last = m_lastNumber.emplace(entity, highest).first;
        }
        return ++last->second;
    }

    void objectDidChange(Object& object, const PropertyInfo& property,
                         const Value& oldValue) override
    {
        // Logged even during a replay, whereas the undo step below is skipped then: otherwise
        // undoing a change would record a new step.
        changes.push_back({&object, &property, oldValue});
        if (!m_undo || !m_undo->isRegistrationEnabled() || m_replaying)
            return;
        m_undo->record(undoStepForChange(object, property, oldValue), m_replayer);
    }

    void objectDidChangeMembers(Object& object, const PropertyInfo& property, Object* member,
                                bool added) override
    {
        // Only logged: to-many changes leave no undo step here.
        changes.push_back({&object, &property, Value(), member, added});
    }

    void fulfillFault(Object& object, const PropertyInfo& property) override
    {
        // Counted even without a loader, in which case nothing else happens.
        ++faultsFulfilled;
        if (faultLoader)
            faultLoader(object, property);
    }

    // Deleted objects are found too, so a replay can still reach them. Null when no object has the
    // id.
    Object* objectWithID(const ObjectId& id) const
    {
        for (const auto& o : m_objects)
            if (o->objectID() == id)
                return o.get();
        return nullptr;
    }

    std::vector<Change> changes;
    int faultsFulfilled = 0;
    bool failNumbering = false;
    std::function<void(Object&, const PropertyInfo&)> faultLoader;

private:
    // Replays attribute and to-one steps by id, with registration held off.
    class Replayer : public UndoReplayer
    {
    public:
        explicit Replayer(InMemoryContext& context)
            : m_context(context)
        {
        }
        // A step whose object or property cannot be found is ignored, as are kinds other than the
        // two handled below.
        void replay(const UndoStep& step, UndoDirection direction) override
        {
            Object* object = m_context.objectWithID(step.object);
            if (!object)
                return;
            const PropertyInfo* p = object->propertyNamed(step.key);
            if (!p)
                return;
            m_context.m_replaying = true;
            const bool undo = direction == UndoDirection::Undo;
            if (step.kind == UndoStep::Kind::AttributeChange) {
                object->setValue(*p, undo ? step.oldValue : step.newValue);
            } else if (step.kind == UndoStep::Kind::RelationshipChange) {
                const auto& ids = undo ? step.removed : step.added;
                // With A in removed and B in added, undo sets A and redo sets B. An empty list
                // clears the relationship.
                object->setToOne(*p, ids.empty() ? nullptr : m_context.objectWithID(ids.front()));
            }
            m_context.m_replaying = false;
        }

    private:
        InMemoryContext& m_context;
    };

    // Held by reference, so the registry must outlive this context; so must the undo sink, if one
    // is given.
    const ClassRegistry& m_classes;
    UndoSink* m_undo;
    // Nothing is erased from it, which the raw pointers handed out and the id numbering rely on.
    std::vector<std::unique_ptr<Object>> m_objects;
    // The last number given out per entity, filled on the first request for that entity.
    std::map<QString, qint64> m_lastNumber;
    Replayer m_replayer{*this};
    bool m_replaying = false;
};

} // namespace cv::model::test
