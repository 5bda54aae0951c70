/*
 * Builds class descriptions and answers lookups on them. A ClassInfoBuilderCore starts from a copy
 * of the parent's tables, collects declarations one by one, and its finish() binds names,
 * generates accessor operations and works out which derived keys follow which others. Aliases and
 * dependencies are kept as text until then, so they may name properties declared later. The
 * description owns what its own class declares and merely points at what it inherits, so a parent
 * must be finished before a child is begun and must outlive it.
 */
#include "model/core/ClassInfo.h"

#include "model/core/ClassBuilder.h"
#include "model/core/Reflectable.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace cv::model
{
namespace
{

// Reads the class name out of the description under construction, so it works from the moment the
// builder's constructor has set it.
[[noreturn]] void failBuild(const ClassInfo& info, const QString& what)
{
    throw std::logic_error(QStringLiteral("%1: %2").arg(info.className(), what).toStdString());
}

QString upperFirst(const QString& name)
{
    // front() must not be called on an empty string, so this check has to come first.
    if (name.isEmpty())
        return name;
    return name.front().toUpper() + name.mid(1);
}

} // namespace

ClassInfo::~ClassInfo() = default;

// Compares descriptions by address, walking up the parent chain; a class counts as a kind of
// itself.
bool ClassInfo::isKindOf(const ClassInfo& other) const
{
    for (const ClassInfo* c = this; c; c = c->m_parent)
        if (c == &other)
            return true;
    return false;
}

std::unique_ptr<Reflectable> ClassInfo::create() const
{
    return m_factory ? m_factory() : nullptr;
}

std::unique_ptr<Object> ClassInfo::createIn(ObjectArena& arena) const
{
    // The arena factory hands back a raw pointer; ownership passes to the caller here. Classes
    // without such a factory give an empty pointer.
    return std::unique_ptr<Object>(m_arenaFactory ? m_arenaFactory(arena) : nullptr);
}

std::span<const PropertyInfo* const> ClassInfo::ownProperties() const
{
    // Inherited properties come first in the list, so the own ones are its tail: with 5 inherited
    // and 3 own, the view starts at index 5 and holds 3. It is empty when the class declares none.
    return std::span<const PropertyInfo* const>(m_allProperties).subspan(m_firstOwnProperty);
}

const PropertyInfo* ClassInfo::property(KeyId key) const
{
    const KeyBinding* b = binding(key);
    // A key bound to the receiver itself or to an operation has no property to give, so it yields
    // nullptr just as an unbound key does.
    return b && b->kind == KeyBinding::Kind::Property ? b->property : nullptr;
}

const PropertyInfo* ClassInfo::property(QStringView name) const
{
    return property(Keys::find(name));
}

const KeyBinding* ClassInfo::binding(KeyId key) const
{
    auto it = m_bindings.find(key);
    return it == m_bindings.end() ? nullptr : &it->second;
}

const KeyBinding* ClassInfo::binding(QStringView key) const
{
    return binding(Keys::find(key));
}

const OperationInfo* ClassInfo::operation(QStringView selector) const
{
    auto it = m_operations.find(Keys::find(selector));
    return it == m_operations.end() ? nullptr : it->second;
}

// The returned view points into the description's own table, so it stays valid as long as the
// ClassInfo does.
std::span<const PropertyInfo* const> ClassInfo::dependentKeys(QStringView key) const
{
    if (m_dependents.empty())
        return {};
    const PropertyInfo* changed = property(key); // an alias name reaches its property
    if (!changed)
        return {};
    auto it = m_dependents.find(changed->key);
    if (it == m_dependents.end())
        return {};
    return it->second;
}

const PropertyInfo* ClassInfo::attributeForMember(std::ptrdiff_t memberKey) const
{
    auto it = m_members.find(memberKey);
    return it == m_members.end() ? nullptr : it->second;
}

// --- Building ----------------------------------------------------------------------------------

ClassInfoBuilderCore::ClassInfoBuilderCore(QString className, QString entityName,
                                           const ClassInfo* parent, Factory factory, bool stored)
    : m_info(new ClassInfo)
{
    // Names, factory and the stored flag come from the arguments, not from the parent; the tables
    // and the table name are copied from it below.
    m_info->m_className = std::move(className);
    m_info->m_entityName = std::move(entityName);
    if (!m_info->m_entityName.isEmpty())
        m_info->m_entityNames.append(m_info->m_entityName);
    m_info->m_parent = parent;
    m_info->m_factory = factory;
    m_info->m_stored = stored;
    if (parent) {
        m_info->m_allProperties = parent->m_allProperties;
        m_info->m_bindings = parent->m_bindings;
        m_info->m_operations = parent->m_operations;
        m_info->m_dependents = parent->m_dependents;
        m_info->m_members = parent->m_members;
        m_info->m_tableName = parent->m_tableName;
        m_info->m_sharesTable = parent->m_sharesTable;
    }
    // Must be taken after the parent's list is copied and before the first own property is added,
    // as it marks the border between the two.
    m_info->m_firstOwnProperty = m_info->m_allProperties.size();
}

ClassInfoBuilderCore::ClassInfoBuilderCore(ClassInfoBuilderCore&&) noexcept = default;
ClassInfoBuilderCore::~ClassInfoBuilderCore() = default;

void ClassInfoBuilderCore::setArenaFactory(ArenaFactory factory)
{
    m_info->m_arenaFactory = factory;
}

// The returned reference stays good while more properties are added, because the vectors hold
// pointers and the PropertyInfo itself never moves.
PropertyInfo& ClassInfoBuilderCore::addProperty(QString name, PropertyKind kind)
{
    auto p = std::make_unique<PropertyInfo>();
    // The key and the default column are taken from the name before it is moved away.
    p->key = Keys::intern(name);
    p->column = name;
    p->name = std::move(name);
    p->kind = kind;
    p->declaringClass = m_info.get();
    // The list's size before the append is the new position: after 5 inherited properties the
    // first own one gets index 5.
    p->index = static_cast<int>(m_info->m_allProperties.size());
    PropertyInfo& ref = *p;
    m_info->m_allProperties.push_back(p.get());
    m_info->m_ownedProperties.push_back(std::move(p));
    return ref;
}

// The property declared last, which calls such as setDependencies() refer to; at least one own
// property must exist.
PropertyInfo& ClassInfoBuilderCore::current()
{
    Q_ASSERT(!m_info->m_ownedProperties.empty());
    return *m_info->m_ownedProperties.back();
}

void ClassInfoBuilderCore::own(std::unique_ptr<PropertyAccessor> accessor, PropertyInfo& property)
{
    property.accessor = accessor.get();
    m_info->m_ownedAccessors.push_back(std::move(accessor));
}

// The operation waits in the owned list and cannot be looked up until finish() enters it in the
// operation table.
void ClassInfoBuilderCore::addOperation(QString selector, std::unique_ptr<OperationInvoker> invoker,
                                        size_t parameterCount)
{
    auto op = std::make_unique<OperationInfo>();
    op->key = Keys::intern(selector);
    // One colon stands for one argument: "updateWriter:" takes 1, a selector without a colon takes
    // 0.
    op->argumentCount = static_cast<int>(selector.count(u':'));
    // Every call would otherwise answer nil without running anything.
    if (static_cast<size_t>(op->argumentCount) != parameterCount) {
        failBuild(*m_info, QStringLiteral("operation \"%1\" takes %2 argument(s) by its selector "
                                          "but its function takes %3")
                               .arg(selector)
                               .arg(op->argumentCount)
                               .arg(parameterCount));
    }
    op->selector = std::move(selector);
    op->invoker = invoker.get();
    m_info->m_ownedInvokers.push_back(std::move(invoker));
    m_info->m_ownedOperations.push_back(std::move(op));
}

void ClassInfoBuilderCore::addMember(std::ptrdiff_t memberKey, const PropertyInfo& property)
{
    m_info->m_members[memberKey] = &property;
}

// Applies to the property declared last, so it must be called before the next one is added.
void ClassInfoBuilderCore::setDependencies(QStringList keys)
{
    const PropertyInfo& p = current();
    Q_ASSERT(p.kind == PropertyKind::Derived);
    m_dependencies.emplace_back(&p, std::move(keys));
}

void ClassInfoBuilderCore::addAlias(QString alias, QString target)
{
    m_aliases.emplace_back(std::move(alias), std::move(target));
}

void ClassInfoBuilderCore::addSelfAlias(QString alias)
{
    m_selfAliases.push_back(std::move(alias));
}

void ClassInfoBuilderCore::setTable(QString table, bool shared)
{
    m_info->m_tableName = std::move(table);
    m_info->m_sharesTable = shared;
}

// Skips empty and repeated names. Without an entity name so far, adding "", "Age", "Color", "Age"
// leaves the list "Age", "Color" and makes "Age" the entity name.
void ClassInfoBuilderCore::addEntities(const QStringList& names)
{
    for (const QString& name : names)
        if (!name.isEmpty() && !m_info->m_entityNames.contains(name))
            m_info->m_entityNames.append(name);
    if (m_info->m_entityName.isEmpty() && !m_info->m_entityNames.isEmpty())
        m_info->m_entityName = m_info->m_entityNames.front();
}

// Both factories have to go: isAbstract() and create() look at one, createIn() at the other.
void ClassInfoBuilderCore::setAbstract()
{
    m_info->m_factory = nullptr;
    m_info->m_arenaFactory = nullptr;
}

namespace
{

// Adds the getter, setter and (for to-many relationships) the add/remove operations of a
// property under one of its names.
class Synthesiser
{
public:
    explicit Synthesiser(ClassInfo& info, std::vector<std::unique_ptr<OperationInfo>>& owned,
                         std::unordered_map<KeyId, const OperationInfo*>& operations)
        : m_owned(owned)
        , m_operations(operations)
    {
    }

    // Called once for a property's own name and once per alias, so each name gets a full set. A
    // to-many "genres" yields "genres", "addGenresObject:", "removeGenresObject:", "addGenres:"
    // and "removeGenres:", plus "setGenres:" if its accessor is settable.
    void synthesise(const QString& name, const PropertyInfo& p)
    {
        using S = OperationInfo::Synthesised;
        add(name, S::Getter, p);
        if (p.accessor && p.accessor->isSettable())
            add(QStringLiteral("set%1:").arg(upperFirst(name)), S::Setter, p);
        if (p.kind == PropertyKind::ToMany) {
            const QString upper = upperFirst(name);
            add(QStringLiteral("add%1Object:").arg(upper), S::AddObject, p);
            add(QStringLiteral("remove%1Object:").arg(upper), S::RemoveObject, p);
            add(QStringLiteral("add%1:").arg(upper), S::AddObjects, p);
            add(QStringLiteral("remove%1:").arg(upper), S::RemoveObjects, p);
        }
    }

private:
    void add(const QString& selector, OperationInfo::Synthesised kind, const PropertyInfo& p)
    {
        auto op = std::make_unique<OperationInfo>();
        op->selector = selector;
        op->key = Keys::intern(selector);
        op->argumentCount = static_cast<int>(selector.count(u':'));
        op->synthesised = kind;
        op->property = &p;
        // Replaces an entry of the same selector, including an inherited one, so a property
        // redeclared in a child answers with the child's version.
        m_operations[op->key] = op.get();
        m_owned.push_back(std::move(op));
    }

    std::vector<std::unique_ptr<OperationInfo>>& m_owned;
    std::unordered_map<KeyId, const OperationInfo*>& m_operations;
};

} // namespace

// Looks at own properties; inherited ones were checked when the parent was finished. It has to
// wait for finish() because the inverse is filled in after addProperty() has returned.
void ClassInfoBuilderCore::checkInverses() const
{
    // A one-way reference cannot be cleared when its target goes: it would dangle after the
    // target's deletion is saved or merged.
    for (const auto& p : m_info->m_ownedProperties) {
        if (!p->isRelationship())
            continue;
        if (p->inverseName.isEmpty())
            throw ClassDeclarationError(
                QStringLiteral("%1.%2: a relationship must name its inverse")
                    .arg(m_info->m_className, p->name));
        // A per-entity inverse takes precedence over the general one in inverseNameFor(), so an
        // empty entry would hide a valid inverseName.
        for (const auto& [entity, inverse] : p->inverseByEntity) {
            if (inverse.isEmpty())
                throw ClassDeclarationError(QStringLiteral("%1.%2: the inverse for %3 is empty")
                                                .arg(m_info->m_className, p->name, entity));
        }
    }
}

// Ends the builder's work: the description moves out to the caller, so no other builder method may
// be called afterwards.
std::unique_ptr<const ClassInfo> ClassInfoBuilderCore::finish()
{
    checkInverses();
    ClassInfo& info = *m_info;
    // Registered operations are added to the list while declaring; keep them aside so that the
    // synthesised ones can be appended and then be overridden by registered selectors.
    std::vector<std::unique_ptr<OperationInfo>> registered = std::move(info.m_ownedOperations);
    info.m_ownedOperations.clear();
    Synthesiser synth(info, info.m_ownedOperations, info.m_operations);

    // Own properties are bound before aliases are resolved, and replace inherited bindings of the
    // same name.
    for (const auto& p : info.m_ownedProperties) {
        info.m_bindings[p->key] = KeyBinding{KeyBinding::Kind::Property, p.get(), nullptr};
        synth.synthesise(p->name, *p);
    }
    for (const auto& [alias, target] : m_aliases) {
        // The table already holds inherited properties and earlier aliases, so an alias may target
        // either of them as well as an own property.
        const KeyBinding* b = info.binding(Keys::intern(target));
        if (!b || b->kind != KeyBinding::Kind::Property)
            failBuild(info,
                      QStringLiteral("alias \"%1\" names no property \"%2\"").arg(alias, target));
        const PropertyInfo* p = b->property;
        info.m_bindings[Keys::intern(alias)] = KeyBinding{KeyBinding::Kind::Property, p, nullptr};
        synth.synthesise(alias, *p);
    }
    for (const QString& alias : m_selfAliases)
        info.m_bindings[Keys::intern(alias)] = KeyBinding{KeyBinding::Kind::Self, nullptr, nullptr};
    for (auto& op : registered) {
        // Entered after the synthesised operations, so a hand-written "setTitle:" wins over the
        // generated one. The pointer is taken before the operation is moved into the owned list.
        info.m_operations[op->key] = op.get();
        // An operation without arguments also answers its name as a key, unless a property
        // already does.
        if (op->argumentCount == 0 && !info.m_bindings.count(op->key))
            info.m_bindings[op->key] = KeyBinding{KeyBinding::Kind::Getter, nullptr, op.get()};
        info.m_ownedOperations.push_back(std::move(op));
    }
    // Comes after the bindings are complete, since dependency keys are looked up there and may be
    // alias names.
    resolveDependencies();
    return std::move(m_info);
}

// Fills the table from a changed key to the derived keys that follow it. If FullName depends on
// First and Last, and Label on FullName, then First ends up with both FullName and Label as
// dependents.
void ClassInfoBuilderCore::resolveDependencies()
{
    ClassInfo& info = *m_info;
    // Direct sources of each derived key, resolved now so that a misspelt key fails the build.
    std::unordered_map<const PropertyInfo*, std::vector<const PropertyInfo*>> sources;
    for (const auto& [derived, keys] : m_dependencies) {
        for (const QString& key : keys) {
            const PropertyInfo* source = info.property(QStringView(key));
            if (!source) {
                failBuild(info, QStringLiteral("derived key \"%1\" depends on unknown key \"%2\"")
                                    .arg(derived->name, key));
            }
            sources[derived].push_back(source);
        }
    }
    // A derived key also follows the sources of the derived keys it depends on.
    for (const auto& [derived, direct] : sources) {
        // Sources already visited; this also ends the walk when derived keys depend on each other
        // in a circle.
        std::unordered_set<const PropertyInfo*> seen;
        std::vector<const PropertyInfo*> pending = direct;
        while (!pending.empty()) {
            const PropertyInfo* source = pending.back();
            pending.pop_back();
            // A derived key reached through its own chain is skipped, so it is never entered as
            // its own dependent.
            if (source == derived || !seen.insert(source).second)
                continue;
            if (auto it = sources.find(source); it != sources.end())
                pending.insert(pending.end(), it->second.begin(), it->second.end());
        }
        // A parent's derived key among the sources brings the keys it follows (the parent's
        // table is already closed over its own chains).
        std::vector<KeyId> changedKeys;
        for (const PropertyInfo* source : seen)
            changedKeys.push_back(source->key);
        // Keys are gathered first and entered afterwards, because inserting into the map while
        // looping over it could invalidate the iteration. Derived keys of this class are passed
        // over, as the walk above has followed them already. For a parent's Total that follows
        // Price, a child's key depending on Total picks up Price here.
        for (const auto& [key, dependents] : info.m_dependents)
            for (const PropertyInfo* d : dependents)
                if (seen.count(d) && !sources.count(d))
                    changedKeys.push_back(key);
        for (const KeyId key : changedKeys) {
            auto& dependents = info.m_dependents[key];
            // The same key can be gathered twice, directly and through a parent's derived key, so
            // the dependent is added once.
            if (std::find(dependents.begin(), dependents.end(), derived) == dependents.end())
                dependents.push_back(derived);
        }
    }
}

} // namespace cv::model
