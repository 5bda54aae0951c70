#pragma once

#include "model/core/ClassInfo.h"
#include "model/core/KindCast.h"
#include "model/core/Object.h"
#include "model/core/ValueTraits.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace cv::model
{

// --- Accessors: how a declared member is reached on an instance --------------------------------

template <class M>
constexpr StorageType storageTypeOf()
{
    if constexpr (std::is_same_v<M, bool>)
        return StorageType::Bool;
    else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>)
        return StorageType::Integer;
    else if constexpr (std::is_floating_point_v<M>)
        return StorageType::Real;
    else if constexpr (std::is_same_v<M, QDateTime> || std::is_same_v<M, QDate>)
        return StorageType::Date;
    else if constexpr (std::is_same_v<M, QByteArray>)
        return StorageType::Blob;
    else
        return StorageType::Text;
}
template <class M>
struct StorageOf {
    static constexpr StorageType value = storageTypeOf<M>();
};
template <class S>
struct StorageOf<std::optional<S>> {
    static constexpr StorageType value = storageTypeOf<S>();
};

// A data member (stored attribute or transient). On stored objects writes go through the funnel.
template <class T, class M>
class MemberAccessor final : public PropertyAccessor
{
public:
    MemberAccessor(M T::*member, const PropertyInfo* property)
        : m_member(member)
        , m_property(property)
    {
    }
    Value get(const Reflectable& object) const override
    {
        const T& o = static_cast<const T&>(object);
        if constexpr (std::is_base_of_v<Object, T>)
            o.willRead(*m_property);
        return ValueTraits<M>::toValue(o.*m_member);
    }
    const QString* text(const Reflectable& object) const override
    {
        constexpr bool plain = std::is_same_v<M, QString>;
        if constexpr (plain || std::is_same_v<M, SparseText> || std::is_same_v<M, InternedText> ||
                      std::is_same_v<M, DeferredText>) {
            const T& o = static_cast<const T&>(object);
            if constexpr (std::is_base_of_v<Object, T>)
                o.willRead(*m_property);
            if constexpr (plain)
                return &(o.*m_member);
            else
                return &(o.*m_member).text();
        } else {
            return nullptr;
        }
    }
    bool takeText(Reflectable& object, std::unique_ptr<QString>& taken) const override
    {
        M& member = static_cast<T&>(object).*m_member;
        if constexpr (std::is_same_v<M, SparseText>) {
            taken = member.take();
            return true;
        } else if constexpr (std::is_same_v<M, QString>) {
            if (!member.isNull())
                taken = std::make_unique<QString>(std::exchange(member, QString()));
            return true;
        } else {
            return false;
        }
    }
    void set(Reflectable& object, const Value& value) const override
    {
        T& o = static_cast<T&>(object);
        if constexpr (std::is_base_of_v<Object, T>)
            static_cast<Object&>(o).assign(o.*m_member, ValueTraits<M>::fromValue(value),
                                           *m_property);
        else
            o.*m_member = ValueTraits<M>::fromValue(value);
    }
    void setPrimitive(Reflectable& object, const Value& value) const override
    {
        static_cast<T&>(object).*m_member = ValueTraits<M>::fromValue(value);
    }
    bool keepsUtf8() const override { return std::is_same_v<M, DeferredText>; }
    void setKeptUtf8(Reflectable& object, const char* kept) const override
    {
        if constexpr (std::is_same_v<M, DeferredText>)
            (static_cast<T&>(object).*m_member).keepUtf8(kept);
    }

private:
    M T::*m_member;
    const PropertyInfo* m_property;
};

// A property read (and optionally written) through functions: a member function or a free
// function taking the object. The setter is expected to use the change funnel itself.
template <class T, class G, class S>
class CallableAccessor final : public PropertyAccessor
{
public:
    CallableAccessor(G getter, S setter)
        : m_getter(getter)
        , m_setter(setter)
    {
    }
    Value get(const Reflectable& object) const override
    {
        using R = std::decay_t<std::invoke_result_t<G, const T&>>;
        return ValueTraits<R>::toValue(std::invoke(m_getter, static_cast<const T&>(object)));
    }
    bool isSettable() const override { return !std::is_same_v<S, std::nullptr_t>; }
    void set(Reflectable& object, const Value& value) const override
    {
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            using A = std::decay_t<typename SetterArg<S>::type>;
            std::invoke(m_setter, static_cast<T&>(object), ValueTraits<A>::fromValue(value));
        }
    }

private:
    template <class F>
    struct SetterArg;
    template <class C, class R, class A>
    struct SetterArg<R (C::*)(A)> {
        using type = A;
    };
    template <class R, class C, class A>
    struct SetterArg<R (*)(C&, A)> {
        using type = A;
    };
    G m_getter;
    S m_setter;
};

template <class T, class P>
class ToOneAccessor final : public PropertyAccessor
{
public:
    ToOneAccessor(P* T::*member, const PropertyInfo* property)
        : m_member(member)
        , m_property(property)
    {
    }
    Value get(const Reflectable& object) const override
    {
        return Value(static_cast<Reflectable*>(readOne(object)));
    }
    void set(Reflectable& object, const Value& value) const override
    {
        auto* target = dynamic_cast<Object*>(value.toObject());
        if (target && !accepts(target))
            return; // an object of the wrong kind is not a value of this relationship
        static_cast<Object&>(static_cast<T&>(object)).setToOne(*m_property, target);
    }
    void setPrimitive(Reflectable& object, const Value& value) const override
    {
        writeOne(object, dynamic_cast<Object*>(value.toObject()));
    }
    Object* readOne(const Reflectable& object) const override
    {
        const T& o = static_cast<const T&>(object);
        o.willRead(*m_property);
        return o.*m_member;
    }
    void writeOne(Reflectable& object, Object* target) const override
    {
        static_cast<T&>(object).*m_member = asMember(target);
    }
    bool accepts(const Object* target) const override
    {
        return dynamic_cast<const P*>(target) != nullptr;
    }

private:
    // A load links each row it makes to its series, publisher and pick-list values: the class
    // descriptions tell the target's kind by a few pointer compares, where a dynamic_cast down
    // the class tree compares type names at each step. A member type that shares its parent's
    // description cannot be told by it and is asked of the type system.
    static P* asMember(Object* target)
    {
        if constexpr (std::is_same_v<decltype(&P::classInfo), const ClassInfo& (P::*)() const>)
            return kindCast<P>(target);
        else
            return dynamic_cast<P*>(target);
    }

    P* T::*m_member;
    const PropertyInfo* m_property;
};

template <class T>
class ToManyAccessor final : public PropertyAccessor
{
public:
    ToManyAccessor(ObjectSet T::*member, const PropertyInfo* property)
        : m_member(member)
        , m_property(property)
    {
    }
    Value get(const Reflectable& object) const override { return Value(members(object)->toList()); }
    void set(Reflectable& object, const Value& value) const override
    {
        ObjectSet wanted;
        for (Reflectable* r : value.toObjects())
            if (auto* o = dynamic_cast<Object*>(r))
                wanted.insert(o);
        static_cast<Object&>(static_cast<T&>(object)).setToMany(*m_property, wanted);
    }
    void setPrimitive(Reflectable& object, const Value& value) const override
    {
        ObjectSet& set = static_cast<T&>(object).*m_member;
        set.clear();
        for (Reflectable* r : value.toObjects())
            set.insert(dynamic_cast<Object*>(r));
    }
    bool accepts(const Object* target) const override { return target != nullptr; }
    const ObjectSet* members(const Reflectable& object) const override
    {
        const T& o = static_cast<const T&>(object);
        o.willRead(*m_property);
        return &(o.*m_member);
    }
    ObjectSet* members(Reflectable& object) const override
    {
        T& o = static_cast<T&>(object);
        o.willRead(*m_property);
        return &(o.*m_member);
    }

private:
    ObjectSet T::*m_member;
    const PropertyInfo* m_property;
};

// --- Operations registered by selector --------------------------------------------------------

template <class F>
struct MethodTraits;
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...)> {
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr size_t arity = sizeof...(A);
};
template <class C, class R, class... A>
struct MethodTraits<R (C::*)(A...) const> : MethodTraits<R (C::*)(A...)> {
};

template <class T, class F>
class MethodInvoker final : public OperationInvoker
{
public:
    explicit MethodInvoker(F method)
        : m_method(method)
    {
    }
    Value invoke(Reflectable& receiver, std::span<const Value> arguments) const override
    {
        using Traits = MethodTraits<F>;
        if (arguments.size() != Traits::arity)
            return {};
        return call(static_cast<T&>(receiver), arguments,
                    std::make_index_sequence<Traits::arity>{});
    }

private:
    template <size_t... I>
    Value call(T& receiver, std::span<const Value> arguments, std::index_sequence<I...>) const
    {
        using Traits = MethodTraits<F>;
        using R = typename Traits::Result;
        if constexpr (std::is_void_v<R>) {
            (receiver.*
             m_method)(ValueTraits<std::tuple_element_t<I, typename Traits::Args>>::fromValue(
                arguments[I])...);
            return {};
        } else {
            return ValueTraits<std::decay_t<R>>::toValue((receiver.*m_method)(
                ValueTraits<std::tuple_element_t<I, typename Traits::Args>>::fromValue(
                    arguments[I])...));
        }
    }
    F m_method;
};

// --- The builder ------------------------------------------------------------------------------

// The non-template part of building: property records, aliases, folding the parent in.
class ClassInfoBuilderCore
{
public:
    ClassInfoBuilderCore(QString className, QString entityName, const ClassInfo* parent,
                         Factory factory, bool stored);
    ClassInfoBuilderCore(ClassInfoBuilderCore&&) noexcept;
    ~ClassInfoBuilderCore();

protected:
    PropertyInfo& addProperty(QString name, PropertyKind kind);
    PropertyInfo& current();
    void own(std::unique_ptr<PropertyAccessor> accessor, PropertyInfo& property);
    // Throws std::logic_error when the selector's ':' count differs from `parameterCount`.
    void addOperation(QString selector, std::unique_ptr<OperationInvoker> invoker,
                      size_t parameterCount);
    void addMember(std::ptrdiff_t memberKey, const PropertyInfo& property);
    void setDependencies(QStringList keys);
    void addAlias(QString alias, QString target);
    void addSelfAlias(QString alias);
    void setTable(QString table, bool shared);
    void addEntities(const QStringList& names);
    void setAbstract();
    void setArenaFactory(ArenaFactory factory);
    std::unique_ptr<const ClassInfo> finish();

private:
    void resolveDependencies();
    void checkInverses() const;

    std::unique_ptr<ClassInfo> m_info;
    std::vector<std::pair<QString, QString>> m_aliases; // alias → target
    std::vector<QString> m_selfAliases;
    std::vector<std::pair<const PropertyInfo*, QStringList>> m_dependencies; // derived → keys
};

// Builds the description of class T, declared after its parent's:
//
//   ClassBuilder<CBComic>("CBComic", "Comic", &CBBaseBookCollectible::staticClassInfo())
//       .attr("IssueExtension", &CBComic::m_issueExtension)
//       .toOne("Imprint", &CBComic::m_imprint, "Imprint", "Comics").foreignKey("imprint_id")
//       .derived("issueFull", &CBComic::issueFull, {"IssueNumber", "IssueExtension"})
//       .op("updateWriter:", &CBComic::updateWriter)
//       .build();
//
// Modifiers (column, storage, lazy, indexed, required, foreignKey, manyToMany, orderedBy,
// deleteRule) apply to the property declared last. Every relationship names its inverse; build()
// refuses one that does not (ClassDeclarationError). Names that resolve to nothing (an alias
// target, a derived key's dependency) and operations whose selector does not fit the function's
// parameters throw std::logic_error from the builder, so a misspelling fails when the class is
// first described, not at use. Getters, setters and the add/remove operations of to-many
// relationships are synthesised for every property and alias.
template <class T>
class ClassBuilder : public ClassInfoBuilderCore
{
public:
    ClassBuilder(QString className, QString entityName = {}, const ClassInfo* parent = nullptr)
        : ClassInfoBuilderCore(std::move(className), std::move(entityName), parent, factory(),
                               std::is_base_of_v<Object, T>)
    {
        setArenaFactory(arenaFactory());
    }

    template <class M>
    ClassBuilder& attr(QString name, M T::*member)
    {
        PropertyInfo& p = addProperty(std::move(name), PropertyKind::Attribute);
        p.storage = StorageOf<M>::value;
        own(std::make_unique<MemberAccessor<T, M>>(member, &p), p);
        bindMember(member, p);
        return *this;
    }
    template <class M>
    ClassBuilder& transient(QString name, M T::*member)
    {
        PropertyInfo& p = addProperty(std::move(name), PropertyKind::Transient);
        own(std::make_unique<MemberAccessor<T, M>>(member, &p), p);
        bindMember(member, p);
        return *this;
    }
    // A computed property; with a setter it is writable by key.
    template <class G, class S = std::nullptr_t>
    ClassBuilder& derived(QString name, G getter, S setter = nullptr)
    {
        PropertyInfo& p = addProperty(std::move(name), PropertyKind::Derived);
        own(std::make_unique<CallableAccessor<T, G, S>>(getter, setter), p);
        return *this;
    }
    // A computed property whose value follows from other keys of the class: a change of one of
    // them is reported as a change of this key too. Unknown keys fail the build.
    template <class G>
    ClassBuilder& derived(QString name, G getter, QStringList dependsOn)
    {
        derived(std::move(name), getter);
        setDependencies(std::move(dependsOn));
        return *this;
    }
    template <class G, class S>
    ClassBuilder& derived(QString name, G getter, S setter, QStringList dependsOn)
    {
        derived(std::move(name), getter, setter);
        setDependencies(std::move(dependsOn));
        return *this;
    }
    template <class P>
    ClassBuilder& toOne(QString name, P* T::*member, QString destinationEntity,
                        QString inverse = {})
    {
        static_assert(std::is_base_of_v<Object, T>, "relationships belong to stored objects");
        PropertyInfo& p = addProperty(std::move(name), PropertyKind::ToOne);
        p.destinationEntity = std::move(destinationEntity);
        p.inverseName = std::move(inverse);
        own(std::make_unique<ToOneAccessor<T, P>>(member, &p), p);
        return *this;
    }
    ClassBuilder& toMany(QString name, ObjectSet T::*member, QString destinationEntity,
                         QString inverse = {})
    {
        static_assert(std::is_base_of_v<Object, T>, "relationships belong to stored objects");
        PropertyInfo& p = addProperty(std::move(name), PropertyKind::ToMany);
        p.destinationEntity = std::move(destinationEntity);
        p.inverseName = std::move(inverse);
        own(std::make_unique<ToManyAccessor<T>>(member, &p), p);
        return *this;
    }
    template <class F>
    ClassBuilder& op(QString selector, F method)
    {
        addOperation(std::move(selector), std::make_unique<MethodInvoker<T, F>>(method),
                     MethodTraits<F>::arity);
        return *this;
    }
    // Another name for a property ("Collectibles" for "Comics").
    ClassBuilder& alias(QString aliasName, QString target)
    {
        addAlias(std::move(aliasName), std::move(target));
        return *this;
    }
    // A one-to-one record folded into this object: the key reads the object itself, so
    // "Delegate.DisplayName" reads "DisplayName".
    ClassBuilder& selfAlias(QString name)
    {
        addSelfAlias(std::move(name));
        return *this;
    }

    // Further entities this class stands for, besides the one given to the constructor.
    ClassBuilder& entities(const QStringList& names)
    {
        addEntities(names);
        return *this;
    }
    ClassBuilder& table(QString name, bool sharedWithOtherEntities = false)
    {
        setTable(std::move(name), sharedWithOtherEntities);
        return *this;
    }
    // No instances (an abstract parent entity or base class).
    ClassBuilder& abstract()
    {
        setAbstract();
        return *this;
    }
    ClassBuilder& column(QString name)
    {
        current().column = std::move(name);
        return *this;
    }
    ClassBuilder& storage(StorageType type)
    {
        current().storage = type;
        return *this;
    }
    ClassBuilder& lazy()
    {
        current().lazy = true;
        return *this;
    }
    // A short text a whole table's load leaves unread, read at its first use (readOnFirstUse).
    ClassBuilder& readOnFirstUse()
    {
        current().readOnFirstUse = true;
        return *this;
    }
    // A long text (lazy) the object's save hook rebuilds from its other values.
    ClassBuilder& rebuiltBySave()
    {
        current().lazy = true;
        current().rebuiltBySave = true;
        return *this;
    }
    // The store's triggers read the property's old value (readByTriggers).
    ClassBuilder& readByTriggers()
    {
        current().readByTriggers = true;
        return *this;
    }
    // The store keeps an index on the property's column (lookups and sorts by it).
    ClassBuilder& indexed()
    {
        current().indexed = true;
        return *this;
    }
    // A save refuses an object whose attribute is nil or whose to-one has no target.
    ClassBuilder& required()
    {
        current().required = true;
        return *this;
    }
    ClassBuilder& foreignKey(QString column)
    {
        current().foreignKey = std::move(column);
        return *this;
    }
    // The inverse for instances of one of the class's entities, when it differs.
    ClassBuilder& inverseForEntity(QString entity, QString inverse)
    {
        current().inverseByEntity.emplace_back(std::move(entity), std::move(inverse));
        return *this;
    }
    ClassBuilder& manyToMany(QString joinTable)
    {
        current().manyToMany = true;
        current().joinTable = std::move(joinTable);
        return *this;
    }
    // Keeps the members of a to-many in the order of one of their attributes.
    ClassBuilder& orderedBy(QString memberKey)
    {
        current().orderKey = std::move(memberKey);
        return *this;
    }
    ClassBuilder& deleteRule(DeleteRule rule)
    {
        current().deleteRule = rule;
        return *this;
    }

    std::unique_ptr<const ClassInfo> build() { return finish(); }

private:
    // Lets a typed setter name its attribute by member (Object::assign), never by text.
    template <class M>
    void bindMember(M T::*member, const PropertyInfo& p)
    {
        if constexpr (std::is_base_of_v<Object, T>)
            addMember(Object::memberKey(member), p);
    }
    static Factory factory()
    {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            return []() -> std::unique_ptr<Reflectable> { return std::make_unique<T>(); };
        else
            return nullptr;
    }
    static ArenaFactory arenaFactory()
    {
        if constexpr (std::is_base_of_v<Object, T> && std::is_default_constructible_v<T> &&
                      !std::is_abstract_v<T>)
            return [](ObjectArena& arena) -> Object* { return new (arena) T(); };
        else
            return nullptr;
    }
};

} // namespace cv::model
