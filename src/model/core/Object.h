#pragma once

#include "model/core/FaultBits.h"
#include "model/core/ObjectArena.h"
#include "model/core/ObjectId.h"
#include "model/core/ObjectSet.h"
#include "model/core/Reflectable.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace cv::model
{

class ObjectContext;

// Why an object refuses to be saved: the key at fault and a text for the user.
struct ValidationFailure {
    QString key;
    QString message;
};

// A stored object. Owned by its context (identity map); never copied. Every change goes through
// one funnel (`assign` for attributes and transients, the relationship operations for
// references), which reports it to the context (dirty marking, undo, change notification) and
// then to the object's own didChange hook. Relationship changes keep both sides of an inverse
// consistent and report both sides. An object without a context (tests) simply changes.
class Object : public Reflectable
{
public:
    enum Lifecycle : std::uint8_t { None = 0, Inserted = 1, Updated = 2, Deleted = 4 };

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    // Made on the heap or, by a loading context, in its arena; either way a plain delete (or a
    // unique_ptr) gives the memory back to where it came from.
    static void* operator new(std::size_t size)
    {
        return ObjectArena::allocateObject(size, nullptr);
    }
    static void* operator new(std::size_t size, ObjectArena& arena)
    {
        return ObjectArena::allocateObject(size, &arena);
    }
    static void operator delete(void* object) noexcept { ObjectArena::freeObject(object); }
    // Used only when a constructor run in an arena throws.
    static void operator delete(void* object, ObjectArena&) noexcept
    {
        ObjectArena::freeObject(object);
    }

    ObjectContext* context() const { return m_context; }
    ObjectId objectID() const { return m_id; }
    // The entity of this instance (a class may stand for several entities).
    QString entityName() const;
    bool isInserted() const { return m_lifecycle & Inserted; }
    bool isUpdated() const { return m_lifecycle & Updated; }
    bool isDeleted() const { return m_lifecycle & Deleted; }

    // Called by the context once a new object is inserted (not when it is loaded).
    virtual void awakeFromInsert() {}
    // Called by the context after the object's row was loaded.
    virtual void awakeFromFetch() {}

    // --- Save-time hooks, called by the saving context ---------------------------------------
    // Before anything is written; the object may still change itself and those changes are
    // saved with the rest.
    virtual void willSave() {}
    // After the transaction that wrote the object's changes committed.
    virtual void didSave() {}
    // After the transaction that deleted the object committed; files kept beside the store are
    // removed only then. Neither a failed save nor a deletion undone before it was saved calls it.
    virtual void didCommitDeletion() {}
    // The object's own check of a change about to be saved, run once its required keys are set;
    // a failure refuses the whole save.
    virtual std::optional<ValidationFailure> validateForSave() const { return std::nullopt; }

    // --- Generic access by property description ---------------------------------------------
    Value value(const PropertyInfo& property) const;
    void setValue(const PropertyInfo& property, const Value& value);
    Object* toOne(const PropertyInfo& property) const;
    const ObjectSet& toMany(const PropertyInfo& property) const;
    // Relationship changes through the funnel, keeping the inverse consistent.
    void setToOne(const PropertyInfo& property, Object* target);
    void addToMany(const PropertyInfo& property, Object* member);
    void removeFromMany(const PropertyInfo& property, Object* member);
    void setToMany(const PropertyInfo& property, const ObjectSet& members);
    // For an object being deleted: leaves `other` (the target of a to-one, a member of a
    // to-many), reported on this side like setToOne/removeFromMany. The other side's list is
    // left alone while it is not read yet, as reading it would load every member of it (all
    // comics of a language) only to take this one out; when it is read later, the deleted
    // object is not among its rows. The caller keeps such lists free of unsaved members.
    void detachDeleted(const PropertyInfo& property, Object* other);
    // By name, for callers that hold no description.
    const PropertyInfo* propertyNamed(QStringView name) const { return classInfo().property(name); }

    // --- Store side ---------------------------------------------------------------------------
    // Only the context that owns the object calls these.
    void attach(ObjectContext* context, const ObjectId& id);
    void setObjectID(const ObjectId& id) { m_id = id; }
    void setLifecycle(std::uint8_t flags) { m_lifecycle = flags; }
    std::uint8_t lifecycle() const { return m_lifecycle; }
    // Where the context's list of changed objects holds this object, as that list last placed
    // it; the list checks the place before it trusts it.
    std::uint32_t changedPlace() const { return m_changedPlace; }
    void setChangedPlace(std::uint32_t place) { m_changedPlace = place; }
    // Fills a stored property without reporting a change (no dirty mark, no undo). For
    // relationships it sets this side only; the store fills both sides itself.
    void setPrimitiveValue(const PropertyInfo& property, const Value& value);
    // The "not loaded yet" bit of one property. A getter that finds it set asks the context to
    // fulfil the fault before reading.
    bool isFault(const PropertyInfo& property) const;
    void setFault(const PropertyInfo& property, bool fault);
    // Sets the bits of every property not loaded yet at once (words by property index), for a
    // loader that knows them per class; bits set before are kept.
    void setFaultWords(std::span<const std::uint64_t> words);
    // For a context that deleted the stored members of this unread list without reading them:
    // the list is read now and empty, and the object hears of the removal as of a member's (with
    // no member named).
    void emptyUnreadList(const PropertyInfo& property);
    // Makes sure a property is loaded; cheap when the object has no faults at all.
    void willRead(const PropertyInfo& property) const
    {
        if (!m_faults.none())
            fulfilIfFault(property);
    }

protected:
    // The one change funnel for attributes and transients. Returns whether the value changed.
    // For texts, nil and empty count as different values.
    template <class M, class V>
    bool assign(M& field, V&& newValue, const PropertyInfo& property)
    {
        willRead(property);
        if (ValueTraits<M>::same(field, newValue))
            return false;
        // Deduced, so that this header needs ValueTraits declared only: the classes that call
        // assign include ValueTraits.h (through ClassBuilder.h), most includers never do.
        auto old = ValueTraits<M>::toValue(field);
        field = std::forward<V>(newValue);
        reportChange(property, old);
        return true;
    }
    // For typed setters: the member names its attribute (declared with ClassBuilder::attr or
    // transient), so there is no name to misspell: assign(&Book::m_title, title).
    template <class T, class M, class V>
    bool assign(M T::*member, V&& newValue)
    {
        static_assert(std::is_base_of_v<Object, T>);
        return assign(static_cast<T&>(*this).*member, std::forward<V>(newValue),
                      requireMember(memberKey(member)));
    }
    // As assign, but a value not read from the store yet is replaced without being read while
    // the hooks of a save run (which record no undo step): for a value those hooks rebuild from
    // others, writing it again when it did not change costs less than reading every one of them
    // to compare. Answers whether the value may have changed.
    template <class T, class M, class V>
    bool assignUnread(M T::*member, V&& newValue)
    {
        static_assert(std::is_base_of_v<Object, T>);
        const PropertyInfo& property = requireMember(memberKey(member));
        if (!replacesUnread(property))
            return assign(static_cast<T&>(*this).*member, std::forward<V>(newValue), property);
        setFault(property, false);
        static_cast<T&>(*this).*member = std::forward<V>(newValue);
        reportChange(property, Value());
        return true;
    }
    // By name; throws std::logic_error naming class and key when the class has no such property.
    template <class M, class V>
    bool assign(M& field, V&& newValue, QStringView propertyName)
    {
        return assign(field, std::forward<V>(newValue), requireProperty(propertyName));
    }

    // Self-observation hooks, run after the context has been told.
    virtual void didChange(const PropertyInfo& property, const Value& oldValue) {}
    virtual void didChangeMembers(const PropertyInfo& property, Object* member, bool added) {}
    // Fills a transient the object marked unread (setFault) when it is first read or written:
    // the store holds nothing of it. Its bit is cleared before the call.
    virtual void makeTransient(const PropertyInfo& property) {}

public:
    // The identity of a data member of a stored class, the same whichever class in the chain
    // names it: its offset within the object.
    template <class T, class M>
    static std::ptrdiff_t memberKey(M T::*member)
    {
        const auto asObjectMember = static_cast<M Object::*>(member);
        static_assert(sizeof(asObjectMember) == sizeof(std::ptrdiff_t));
        return std::bit_cast<std::ptrdiff_t>(asObjectMember);
    }

private:
    template <class T, class M>
    friend class MemberAccessor;

    const PropertyInfo& requireProperty(QStringView name) const;
    const PropertyInfo& requireMember(std::ptrdiff_t memberKey) const;
    void fulfilIfFault(const PropertyInfo& property) const;
    bool replacesUnread(const PropertyInfo& property) const;
    void reportChange(const PropertyInfo& property, const Value& oldValue);
    void reportMembers(const PropertyInfo& property, Object* member, bool added);
    // One side of a relationship, reported but without touching the inverse.
    void setOneSide(const PropertyInfo& property, Object* target);
    void addOneSide(const PropertyInfo& property, Object* member);
    void removeOneSide(const PropertyInfo& property, Object* member);
    const PropertyInfo* inverseOf(const PropertyInfo& property, const Object& other) const;

    ObjectContext* m_context = nullptr;
    ObjectId m_id;
    // None set while every property is loaded (the usual case), so the read check is one test.
    // The lifecycle may share the bits' spare bytes: an object a large table loads is smaller.
    [[no_unique_address]] FaultBits m_faults;
    std::uint8_t m_lifecycle = None;
    // Found in the list with no lookup in a table of every changed object: an edit of every
    // comic asks it several times for each of 100,000. It fits the padding after the lifecycle.
    std::uint32_t m_changedPlace = 0;
};

} // namespace cv::model
