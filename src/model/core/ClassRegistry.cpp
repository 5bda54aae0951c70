#include "model/core/ClassRegistry.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"

namespace cv::model
{

ClassRegistry::ClassRegistry(std::initializer_list<const ClassInfo*> classes)
{
    for (const ClassInfo* c : classes)
        add(c);
}

ClassRegistry::ClassRegistry(const std::vector<const ClassInfo*>& classes)
{
    for (const ClassInfo* c : classes)
        add(c);
}

void ClassRegistry::add(const ClassInfo* info)
{
    if (!info || m_byClass.contains(info->className()))
        return;
    m_classes.push_back(info);
    m_byClass.insert(info->className(), info);
    for (const QString& entity : info->entityNames())
        m_byEntity.insert(entity, info);
}

const ClassInfo* ClassRegistry::byClassName(QStringView className) const
{
    return m_byClass.value(className.toString());
}

const ClassInfo* ClassRegistry::byEntityName(QStringView entityName) const
{
    return m_byEntity.value(entityName.toString());
}

const ClassInfo* ClassRegistry::find(QStringView name) const
{
    if (const ClassInfo* c = byClassName(name))
        return c;
    return byEntityName(name);
}

bool ClassRegistry::isSubentity(QStringView entity, QStringView ancestor) const
{
    if (entity == ancestor)
        return true;
    // Parent entities are reached through the parent classes; the first entity of each class
    // stands for it.
    for (const ClassInfo* c = byEntityName(entity); c; c = c->parent())
        if (c->entityNames().contains(ancestor))
            return true;
    return false;
}

QStringList ClassRegistry::concreteEntities(QStringView entityName) const
{
    QStringList result;
    const ClassInfo* self = byEntityName(entityName);
    if (self && !self->isAbstract())
        result.append(entityName.toString());
    for (const ClassInfo* c : m_classes) {
        if (c->isAbstract() || c->entityNames().isEmpty())
            continue;
        for (const ClassInfo* p = c->parent(); p; p = p->parent()) {
            if (p->entityNames().contains(entityName)) {
                for (const QString& e : c->entityNames())
                    if (!result.contains(e))
                        result.append(e);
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
    if (!c || !c->isStored())
        return nullptr;
    std::unique_ptr<Reflectable> r = c->create();
    return std::unique_ptr<Object>(static_cast<Object*>(r.release()));
}

} // namespace cv::model
