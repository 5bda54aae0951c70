#pragma once

#include "model/core/Key.h"
#include "model/core/ValueFwd.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <span>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace cv::model
{

class ClassInfo;
class Object;
class ObjectArena;
class ObjectSet;
class Reflectable;

enum class PropertyKind : std::uint8_t {
    Attribute, // stored value
    ToOne,     // stored reference to one object
    ToMany,    // stored distinct, ordered collection of objects
    Derived,   // computed by a getter (optionally settable), not stored
    Transient, // an in-memory value of the object (edit texts), changes go through the funnel
};

// How the store keeps a stored attribute.
enum class StorageType : std::uint8_t { Text, Integer, Real, Bool, Date, Blob };

// What deleting the owner does to the objects of a relationship.
enum class DeleteRule : std::uint8_t { Nullify, Cascade };

// The type-erased reach of one property on an instance. One object per declared property,
// made by the class builder; calls are virtual, no std::function and no allocation per call.
class PropertyAccessor
{
public:
    virtual ~PropertyAccessor() = default;
    virtual Value get(const Reflectable& object) const = 0;
    // A text member's text where it lies, read as get() reads it; nullptr for other members.
    // A save reads every changed item's long texts: a copy of each, though it only counts a
    // reference, stalled the processor on a text no cache held yet, item after item.
    virtual const QString* text(const Reflectable&) const { return nullptr; }
    // Takes a text member's text out into `taken` (nothing for nil), leaving nil, for the caller
    // to free where it likes; false for other members.
    virtual bool takeText(Reflectable&, std::unique_ptr<QString>& /*taken*/) const { return false; }
    virtual bool isSettable() const { return true; }
    // Through the change funnel (stored objects) or plainly (other reflectables).
    virtual void set(Reflectable& object, const Value& value) const = 0;
    // Stored properties only: fills the value without reporting a change (store loading).
    virtual void setPrimitive(Reflectable& object, const Value& value) const { set(object, value); }
    // A stored text whose member takes a load's UTF-8 bytes undecoded (a DeferredText): fills
    // it from `kept` (as DeferredText::keepUtf8 takes it) without reporting a change.
    virtual bool keepsUtf8() const { return false; }
    virtual void setKeptUtf8(Reflectable&, const char* /*kept*/) const {}
    // Relationships: raw access to this side (no report, no inverse).
    virtual Object* readOne(const Reflectable&) const { return nullptr; }
    virtual void writeOne(Reflectable&, Object*) const {}
    // Whether an object may be a value of the relationship (its class fits the member type).
    virtual bool accepts(const Object*) const { return false; }
    virtual const ObjectSet* members(const Reflectable&) const { return nullptr; }
    virtual ObjectSet* members(Reflectable&) const { return nullptr; }
};

// The description of one property. Plain data after the class is built; the store reads the
// storage hints to map it to its schema.
struct PropertyInfo {
    QString name;
    KeyId key = kNoKey;
    PropertyKind kind = PropertyKind::Attribute;
    // Position among all properties of the declaring class and its parents (parents first);
    // indexes the per-object "not loaded yet" bits.
    int index = -1;
    const ClassInfo* declaringClass = nullptr;
    const PropertyAccessor* accessor = nullptr;

    // Stored attributes.
    StorageType storage = StorageType::Text;
    QString column;       // column name; defaults to the property name
    bool lazy = false;    // long text loaded on first touch
    // A long text the object's save hook builds anew from its other values and writes without
    // reading the one held: a save does not read it with the long texts its hooks read.
    bool rebuiltBySave = false;
    // A short text the first screen reads for one object at most: a whole table's load leaves it
    // unread; a few objects read their own, and a reader of more brings the whole column at once.
    bool readOnFirstUse = false;
    // The store's triggers read the column's old value when a row changes: the store lays such a
    // column out among the table's first (see SchemaMapping::addTables).
    bool readByTriggers = false;
    bool indexed = false; // the store keeps an index on the column

    // A save refuses the object while this attribute is nil or this to-one has no target.
    bool required = false;

    // Relationships.
    QString destinationEntity;
    QString inverseName;
    // A class standing for several entities may pair one relationship with a differently named
    // inverse per entity (a tag's "Comics" is the comic's "Tags", a genre's its "Genres").
    std::vector<std::pair<QString, QString>> inverseByEntity;
    // To-one: the column holding the key; empty when the other side of a one-to-one holds it.
    QString foreignKey;
    // To-many: true when the inverse is to-many too; then joinTable names the join table.
    bool manyToMany = false;
    QString joinTable;
    // To-many: the members' attribute that orders them (ascending); empty for an unordered set.
    QString orderKey;
    DeleteRule deleteRule = DeleteRule::Nullify;

    // The inverse's name for an instance of `entity`.
    const QString& inverseNameFor(QStringView entity) const
    {
        for (const auto& [e, name] : inverseByEntity)
            if (e == entity)
                return name;
        return inverseName;
    }

    bool isStored() const
    {
        return kind == PropertyKind::Attribute || kind == PropertyKind::ToOne ||
               kind == PropertyKind::ToMany;
    }
    bool isRelationship() const
    {
        return kind == PropertyKind::ToOne || kind == PropertyKind::ToMany;
    }
};

// Invokes a registered operation with its arguments already converted to values.
class OperationInvoker
{
public:
    virtual ~OperationInvoker() = default;
    virtual Value invoke(Reflectable& receiver, std::span<const Value> arguments) const = 0;
};

// A named operation: either registered by its exact selector text ("updateWriter:") or
// synthesised from a property ("setTitle:", "addGenresObject:", "removeTags:").
struct OperationInfo {
    enum class Synthesised : std::uint8_t {
        No,           // registered; `invoker` runs it
        Getter,       // "Title"
        Setter,       // "setTitle:"
        AddObject,    // "addGenresObject:"
        RemoveObject, // "removeGenresObject:"
        AddObjects,   // "addGenres:"
        RemoveObjects // "removeGenres:"
    };
    QString selector;
    KeyId key = kNoKey;
    int argumentCount = 0; // the number of ':' in the selector
    Synthesised synthesised = Synthesised::No;
    const PropertyInfo* property = nullptr;    // synthesised operations
    const OperationInvoker* invoker = nullptr; // registered operations
};

// What a single key names on a class: a property (possibly through an alias name), the receiver
// itself (a folded one-to-one record such as "Delegate"), or an operation without arguments.
struct KeyBinding {
    enum class Kind : std::uint8_t { Property, Self, Getter };
    Kind kind = Kind::Property;
    const PropertyInfo* property = nullptr;
    const OperationInfo* operation = nullptr;
};

using Factory = std::unique_ptr<Reflectable> (*)();
// Makes a stored object in a context's arena.
using ArenaFactory = Object* (*)(ObjectArena&);

// A class description that cannot work: a relationship without an inverse, or one whose inverse
// is missing on the destination or does not name it back. Thrown while the description is built
// or the registry links the classes, so the mistake surfaces at start-up, not as a dangling
// reference after a save.
class ClassDeclarationError : public std::logic_error
{
public:
    explicit ClassDeclarationError(const QString& message)
        : std::logic_error(message.toStdString())
    {
    }
};

// The static description of one class: its parent, entity, factory, properties and operations.
// Built once by ClassBuilder; the parent's declarations are folded in at build time, so every
// lookup is one hash probe. Immutable afterwards and safe to read from every thread.
class ClassInfo
{
public:
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;
    ~ClassInfo();

    const QString& className() const { return m_className; }
    // Empty for classes no operation names by entity. A class may stand for several entities
    // (one pick-list class for "Age", "Color", ...): then this is the first of entityNames(), and
    // an instance's own entity is the one in its ObjectId.
    const QString& entityName() const { return m_entityName; }
    const QStringList& entityNames() const { return m_entityNames; }
    const ClassInfo* parent() const { return m_parent; }
    bool isKindOf(const ClassInfo& other) const;
    // Derived from Object (a stored object of a context).
    bool isStored() const { return m_stored; }
    // No factory: a parent entity or base class that is never instantiated.
    bool isAbstract() const { return m_factory == nullptr; }
    std::unique_ptr<Reflectable> create() const;
    // A stored, concrete class's object made in `arena`; nullptr for any other class.
    std::unique_ptr<Object> createIn(ObjectArena& arena) const;

    // Storage: the table of a concrete stored class, and whether several entities share it (then
    // a discriminator column holds the entity name).
    const QString& tableName() const { return m_tableName; }
    bool sharesTable() const { return m_sharesTable; }

    // All properties, the parents' first, by PropertyInfo::index.
    std::span<const PropertyInfo* const> properties() const { return m_allProperties; }
    // Those declared by this class itself.
    std::span<const PropertyInfo* const> ownProperties() const;
    int propertyCount() const { return static_cast<int>(m_allProperties.size()); }

    // Properties by name or alias name; nullptr when the class has none of that name.
    const PropertyInfo* property(QStringView name) const;
    const PropertyInfo* property(KeyId key) const;
    // What a key names on this class; nullptr when nothing (then the undefined-key hook runs).
    const KeyBinding* binding(KeyId key) const;
    const KeyBinding* binding(QStringView key) const;
    // Registered and synthesised operations by exact selector text.
    const OperationInfo* operation(QStringView selector) const;
    bool respondsTo(QStringView selector) const { return operation(selector) != nullptr; }

    // The derived keys whose value follows from a key (directly or through other derived keys),
    // as declared with ClassBuilder::derived(..., dependsOn); empty for most keys.
    std::span<const PropertyInfo* const> dependentKeys(QStringView key) const;
    // The attribute or transient a data member holds (Object::memberKey); nullptr for none.
    const PropertyInfo* attributeForMember(std::ptrdiff_t memberKey) const;

private:
    template <class T>
    friend class ClassBuilder;
    friend class ClassInfoBuilderCore;
    ClassInfo() = default;

    QString m_className;
    QString m_entityName;
    QStringList m_entityNames;
    const ClassInfo* m_parent = nullptr;
    Factory m_factory = nullptr;
    ArenaFactory m_arenaFactory = nullptr;
    bool m_stored = false;
    QString m_tableName;
    bool m_sharesTable = false;

    std::vector<std::unique_ptr<PropertyInfo>> m_ownedProperties;
    std::vector<std::unique_ptr<PropertyAccessor>> m_ownedAccessors;
    std::vector<std::unique_ptr<OperationInvoker>> m_ownedInvokers;
    std::vector<std::unique_ptr<OperationInfo>> m_ownedOperations;
    std::vector<const PropertyInfo*> m_allProperties;
    size_t m_firstOwnProperty = 0;

    std::unordered_map<KeyId, KeyBinding> m_bindings;
    std::unordered_map<KeyId, const OperationInfo*> m_operations;
    std::unordered_map<KeyId, std::vector<const PropertyInfo*>> m_dependents;
    std::unordered_map<std::ptrdiff_t, const PropertyInfo*> m_members;
};

} // namespace cv::model
