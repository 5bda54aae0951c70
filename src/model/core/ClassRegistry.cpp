/*
 * Indexes a model's class descriptions by class name and by entity name, and answers questions
 * about creation and inheritance from those two maps and the parent pointers. Both constructors
 * add every description before checking any relationship, so classes may refer to each other
 * whatever their order in the list. A failed check throws out of the constructor, so no registry
 * with mismatched inverses comes into being. Only plain pointers are stored and none is deleted
 * here: the descriptions must outlive the registry.
 */
#include "model/core/ClassRegistry.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"

namespace cv::model
{

ClassRegistry::ClassRegistry(std::initializer_list<const ClassInfo*> classes)
{
    for (const ClassInfo* c : classes)
        add(c);
    checkInverses();
}

ClassRegistry::ClassRegistry(const std::vector<const ClassInfo*>& classes)
{
    for (const ClassInfo* c : classes)
        add(c);
    checkInverses();
}

void ClassRegistry::checkInverses() const
{
    for (const ClassInfo* c : m_classes) {
        // A class standing for several entities may pair a relationship with a different
        // inverse per entity; each pairing must hold.
        const QStringList entities =
            c->entityNames().isEmpty() ? QStringList{QString()} : c->entityNames();
        // A class without entity names is checked once with a null entity, which checkInverse
        // reports under the class name instead.
        for (const PropertyInfo* p : c->properties()) {
            if (!p->isRelationship())
                continue;
            for (const QString& entity : entities)
                checkInverse(*c, entity, *p);
        }
    }
}

void ClassRegistry::checkInverse(const ClassInfo& owner, const QString& entity,
                                 const PropertyInfo& property) const
{
    const QString where =
        QStringLiteral("%1.%2").arg(entity.isEmpty() ? owner.className() : entity, property.name);
    const ClassInfo* destination = byEntityName(property.destinationEntity);
    if (!destination)
        throw ClassDeclarationError(QStringLiteral("%1: the destination %2 is not registered")
                                        .arg(where, property.destinationEntity));
    const QString& inverseName = property.inverseNameFor(entity);
    const PropertyInfo* inverse = destination->property(inverseName);
    if (!inverse || !inverse->isRelationship())
        throw ClassDeclarationError(QStringLiteral("%1: the inverse %2.%3 is not a relationship")
                                        .arg(where, property.destinationEntity, inverseName));
    // Compared as descriptions, so an alias naming the same relationship points back too.
    const PropertyInfo* back = owner.property(inverse->inverseNameFor(property.destinationEntity));
    // The pointers must be equal: if x on A names y on B, the inverse of y has to lead to the
    // description of x itself. A y that names another property z of A is refused, and so is one
    // whose name A does not know, as back is then null.
    if (back != &property)
        throw ClassDeclarationError(QStringLiteral("%1: the inverse %2.%3 names %4 back")
                                        .arg(where, property.destinationEntity, inverseName,
                                             inverse->inverseNameFor(property.destinationEntity)));
}

void ClassRegistry::add(const ClassInfo* info)
{
    // The first description of a class name wins; a null or a repeated one is skipped without an
    // error.
    if (!info || m_byClass.contains(info->className()))
        return;
    // Registration order is kept here because concreteEntities lists its results in it; the maps
    // have no order.
    m_classes.push_back(info);
    m_byClass.emplace(info->className(), info);
    // Unlike class names, an entity name claimed by two classes goes to the one added last.
    for (const QString& entity : info->entityNames())
        m_byEntity.insert_or_assign(entity, info);
}

const ClassInfo* ClassRegistry::byClassName(QStringView className) const
{
    const auto it = m_byClass.find(className);
    return it == m_byClass.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::byEntityName(QStringView entityName) const
{
    const auto it = m_byEntity.find(entityName);
    return it == m_byEntity.end() ? nullptr : it->second;
}

const ClassInfo* ClassRegistry::find(QStringView name) const
{
    // A name that is both a class and an entity resolves to the class.
    if (const ClassInfo* c = byClassName(name))
        return c;
    return byEntityName(name);
}

bool ClassRegistry::isSubentity(QStringView entity, QStringView ancestor) const
{
    if (entity == ancestor)
        return true;
    // Parent entities are reached through the parent classes; the other entities of the
    // entity's own class are its siblings, not its parents.
    const ClassInfo* own = byEntityName(entity);
    // An entity that is not registered has no parents to walk, so it counts as a sub-entity of
    // itself alone.
    for (const ClassInfo* c = own ? own->parent() : nullptr; c; c = c->parent())
        if (c->entityNames().contains(ancestor))
            return true;
    return false;
}

QStringList ClassRegistry::concreteEntities(QStringView entityName) const
{
    QStringList result;
    const ClassInfo* self = byEntityName(entityName);
    // Only the entity asked for is added, not the others its class stands for.
    if (self && !self->isAbstract())
        result.append(entityName.toString());
    for (const ClassInfo* c : m_classes) {
        if (c->isAbstract() || c->entityNames().isEmpty())
            continue;
        // The walk starts at the parent, so a class never counts as being below itself. If C
        // stands for E1 and E2 under a parent with entity E, asking for E gives E1 and E2, while
        // asking for E1 gives E1 without its sibling.
        for (const ClassInfo* p = c->parent(); p; p = p->parent()) {
            if (p->entityNames().contains(entityName)) {
                for (const QString& e : c->entityNames())
                    if (!result.contains(e))
                        result.append(e);
                // One matching ancestor is enough; a higher one would only offer the same names
                // again.
                break;
            }
        }
    }
    return result;
}

std::unique_ptr<Reflectable> ClassRegistry::create(QStringView className) const
{
    const ClassInfo* c = byClassName(className);
    return c ? c->create() : nullptr;
}

std::unique_ptr<Object> ClassRegistry::createObject(QStringView classOrEntityName) const
{
    const ClassInfo* c = find(classOrEntityName);
    // This test must come before the cast below, which is unchecked and relies on a stored class
    // creating an Object.
    if (!c || !c->isStored())
        return nullptr;
    std::unique_ptr<Reflectable> r = c->create();
    return std::unique_ptr<Object>(static_cast<Object*>(r.release()));
}

} // namespace cv::model
