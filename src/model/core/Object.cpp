#include "model/core/Object.h"

#include "model/core/ObjectContext.h"

#include <stdexcept>

namespace cv::model
{
namespace
{

const ObjectSet& emptySet()
{
    static const ObjectSet empty;
    return empty;
}

} // namespace

Object::~Object() = default;

QString Object::entityName() const
{
    return m_id.entity.isEmpty() ? classInfo().entityName() : m_id.entity;
}

void Object::attach(ObjectContext* context, const ObjectId& id)
{
    m_context = context;
    m_id = id;
}

// --- Faults --------------------------------------------------------------------------------

bool Object::isFault(const PropertyInfo& property) const
{
    return m_faults.test(static_cast<size_t>(property.index));
}

void Object::setFault(const PropertyInfo& property, bool fault)
{
    // Reset back to "nothing to load" makes reads take the one-test path again.
    if (fault)
        m_faults.set(static_cast<size_t>(property.index));
    else
        m_faults.reset(static_cast<size_t>(property.index));
}

void Object::setFaultWords(std::span<const std::uint64_t> words)
{
    m_faults.setWords(words);
}

void Object::fulfilIfFault(const PropertyInfo& property) const
{
    if (!isFault(property))
        return;
    // Loading fills the object behind a const read; the object itself is never a const object
    // (contexts own them mutably), only the access path is.
    auto& self = const_cast<Object&>(*this);
    self.setFault(property, false);
    if (property.kind == PropertyKind::Transient)
        self.makeTransient(property);
    else if (m_context)
        m_context->fulfillFault(self, property);
}

void Object::setPrimitiveValue(const PropertyInfo& property, const Value& value)
{
    if (!property.accessor) {
        setFault(property, false);
        return;
    }
    // An unloaded value is in no index of the context, so it needs no old value (and reading it
    // would load it).
    const bool tell = m_context && !isFault(property);
    const Value oldValue = tell ? property.accessor->get(*this) : Value();
    setFault(property, false);
    property.accessor->setPrimitive(*this, value);
    if (tell)
        m_context->objectDidSetPrimitive(*this, property, oldValue);
}

const PropertyInfo& Object::requireProperty(QStringView name) const
{
    const PropertyInfo* p = classInfo().property(name);
    if (!p || p->kind == PropertyKind::Derived) {
        throw std::logic_error(QStringLiteral("%1 changes \"%2\", which it does not declare")
                                   .arg(classInfo().className(), name)
                                   .toStdString());
    }
    return *p;
}

const PropertyInfo& Object::requireMember(std::ptrdiff_t memberKey) const
{
    const PropertyInfo* p = classInfo().attributeForMember(memberKey);
    if (!p) {
        throw std::logic_error(
            QStringLiteral("%1 changes a member that no attribute of it declares")
                .arg(classInfo().className())
                .toStdString());
    }
    return *p;
}

bool Object::replacesUnread(const PropertyInfo& property) const
{
    // The context hands out the texts its save hooks share exactly while they run.
    return isFault(property) && m_context && m_context->saveHookTexts();
}

// --- Reports -------------------------------------------------------------------------------

void Object::reportChange(const PropertyInfo& property, const Value& oldValue)
{
    if (m_context)
        m_context->objectDidChange(*this, property, oldValue);
    didChange(property, oldValue);
}

void Object::reportMembers(const PropertyInfo& property, Object* member, bool added)
{
    if (m_context)
        m_context->objectDidChangeMembers(*this, property, member, added);
    didChangeMembers(property, member, added);
}

// --- Generic access ------------------------------------------------------------------------

Value Object::value(const PropertyInfo& property) const
{
    return property.accessor ? property.accessor->get(*this) : Value();
}

void Object::setValue(const PropertyInfo& property, const Value& value)
{
    if (property.accessor && property.accessor->isSettable())
        property.accessor->set(*this, value);
}

Object* Object::toOne(const PropertyInfo& property) const
{
    return property.kind == PropertyKind::ToOne ? property.accessor->readOne(*this) : nullptr;
}

const ObjectSet& Object::toMany(const PropertyInfo& property) const
{
    if (property.kind != PropertyKind::ToMany)
        return emptySet();
    const ObjectSet* set = property.accessor->members(*this);
    return set ? *set : emptySet();
}

// --- Relationships ---------------------------------------------------------------------------

const PropertyInfo* Object::inverseOf(const PropertyInfo& property, const Object& other) const
{
    const QString& name = property.inverseNameFor(entityName());
    if (name.isEmpty())
        return nullptr;
    const PropertyInfo* inverse = other.classInfo().property(name);
    return inverse && inverse->isRelationship() ? inverse : nullptr;
}

void Object::setOneSide(const PropertyInfo& property, Object* target)
{
    Object* old = property.accessor->readOne(*this);
    if (old == target)
        return;
    property.accessor->writeOne(*this, target);
    reportChange(property, Value(static_cast<Reflectable*>(old)));
}

void Object::addOneSide(const PropertyInfo& property, Object* member)
{
    if (isFault(property) && m_context && m_context->addsToUnloadedLists()) {
        // A new credit or item of a person or value used thousands of times does not read all
        // those uses first: the member waits among the unsaved ones until the list is read.
        setFault(property, false);
        const bool added = property.accessor->members(*this)->insert(member);
        setFault(property, true);
        if (added)
            reportMembers(property, member, true);
        return;
    }
    if (property.accessor->members(*this)->insert(member))
        reportMembers(property, member, true);
}

void Object::removeOneSide(const PropertyInfo& property, Object* member)
{
    if (property.accessor->members(*this)->remove(member))
        reportMembers(property, member, false);
}

namespace
{

// A class standing for several entities fits a relationship with only the entity it names: a
// local link is no member of a book's online links.
bool isSiblingEntity(const PropertyInfo& property, const Object& target)
{
    const QStringList& entities = target.classInfo().entityNames();
    return entities.size() > 1 && entities.contains(property.destinationEntity) &&
           target.entityName() != property.destinationEntity;
}

// Takes `member` out of `owner`'s side of a relationship, whatever its cardinality.
void detachSide(Object& owner, const PropertyInfo& side, Object* member,
                void (Object::*setOne)(const PropertyInfo&, Object*),
                void (Object::*removeOne)(const PropertyInfo&, Object*))
{
    if (side.kind == PropertyKind::ToOne) {
        if (owner.toOne(side) == member)
            (owner.*setOne)(side, nullptr);
    } else {
        (owner.*removeOne)(side, member);
    }
}

} // namespace

void Object::setToOne(const PropertyInfo& property, Object* target)
{
    if (property.kind != PropertyKind::ToOne ||
        (target && (!property.accessor->accepts(target) || isSiblingEntity(property, *target))))
        return;
    Object* old = property.accessor->readOne(*this);
    if (old == target)
        return;
    setOneSide(property, target);
    if (old) {
        if (const PropertyInfo* inverse = inverseOf(property, *old))
            detachSide(*old, *inverse, this, &Object::setOneSide, &Object::removeOneSide);
    }
    if (!target)
        return;
    const PropertyInfo* inverse = inverseOf(property, *target);
    if (!inverse)
        return;
    if (inverse->kind == PropertyKind::ToMany) {
        target->addOneSide(*inverse, this);
        return;
    }
    // One-to-one: the target's previous partner loses it.
    Object* previous = inverse->accessor->readOne(*target);
    if (previous && previous != this) {
        if (const PropertyInfo* back = target->inverseOf(*inverse, *previous))
            detachSide(*previous, *back, target, &Object::setOneSide, &Object::removeOneSide);
    }
    target->setOneSide(*inverse, this);
}

void Object::addToMany(const PropertyInfo& property, Object* member)
{
    // The list is read here (its members are asked of), so it is added to as addOneSide would
    // add to a read list: by one insert, which tells a member already in it, rather than a
    // lookup to ask and another to add.
    if (property.kind != PropertyKind::ToMany || !member || isSiblingEntity(property, *member) ||
        !property.accessor->members(*this)->insert(member))
        return;
    reportMembers(property, member, true);
    const PropertyInfo* inverse = inverseOf(property, *member);
    if (!inverse)
        return;
    if (inverse->kind == PropertyKind::ToMany) {
        member->addOneSide(*inverse, this);
        return;
    }
    // One-to-many: the member leaves its previous owner.
    Object* previous = inverse->accessor->readOne(*member);
    if (previous == this)
        return;
    if (previous) {
        if (const PropertyInfo* back = member->inverseOf(*inverse, *previous))
            detachSide(*previous, *back, member, &Object::setOneSide, &Object::removeOneSide);
    }
    member->setOneSide(*inverse, this);
}

void Object::removeFromMany(const PropertyInfo& property, Object* member)
{
    // One lookup takes the member out or tells it is none: a value's list of 100,000 comics is
    // not searched once to ask and again to remove.
    if (property.kind != PropertyKind::ToMany || !member ||
        !property.accessor->members(*this)->remove(member))
        return;
    reportMembers(property, member, false);
    if (const PropertyInfo* inverse = inverseOf(property, *member))
        detachSide(*member, *inverse, this, &Object::setOneSide, &Object::removeOneSide);
}

void Object::detachDeleted(const PropertyInfo& property, Object* other)
{
    if (!other)
        return;
    const PropertyInfo* inverse = inverseOf(property, *other);
    const bool unreadList =
        inverse && inverse->kind == PropertyKind::ToMany && other->isFault(*inverse);
    // As setToOne(nullptr) and removeFromMany do, but with the inverse found above: each of
    // thousands of credits taken off their comics would look it up by name once more.
    if (property.kind == PropertyKind::ToOne) {
        Object* target = toOne(property);
        if (target != other) {
            if (!unreadList)
                setToOne(property, nullptr);
            return;
        }
        setOneSide(property, nullptr);
        if (inverse && !unreadList)
            detachSide(*other, *inverse, this, &Object::setOneSide, &Object::removeOneSide);
    } else if (property.kind == PropertyKind::ToMany) {
        if (unreadList) {
            removeOneSide(property, other);
            return;
        }
        if (!property.accessor->members(*this)->contains(other))
            return;
        removeOneSide(property, other);
        if (inverse)
            detachSide(*other, *inverse, this, &Object::setOneSide, &Object::removeOneSide);
    }
}

void Object::setToMany(const PropertyInfo& property, const ObjectSet& members)
{
    if (property.kind != PropertyKind::ToMany)
        return;
    const ObjectSet current = *property.accessor->members(*this);
    for (Object* o : current)
        if (!members.contains(o))
            removeFromMany(property, o);
    for (Object* o : members)
        addToMany(property, o);
}

void Object::emptyUnreadList(const PropertyInfo& property)
{
    setFault(property, false);
    property.accessor->members(*this)->clear();
    didChangeMembers(property, nullptr, false);
}

void ObjectContext::deleteAllMembersForGood(const std::vector<Object*>& owners,
                                            const PropertyInfo& toMany)
{
    std::vector<Object*> members;
    for (Object* owner : owners) {
        for (Object* member : owner->toMany(toMany))
            members.push_back(member);
    }
    deleteObjectsForGood(members);
}

} // namespace cv::model
