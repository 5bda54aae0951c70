#include "mainwindow/list/SortKeyChanges.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/store/Context.h"

#include <algorithm>

namespace cv::mainwindow
{

namespace
{

// Deeper chains of derived keys are not declared anywhere; one that deep is taken to read anything.
constexpr int kDeepestDerived = 8;

bool isRelationship(const model::PropertyInfo& property)
{
    return property.kind == model::PropertyKind::ToOne ||
           property.kind == model::PropertyKind::ToMany;
}

} // namespace

SortKeyChanges::SortKeyChanges(const model::ClassRegistry& classes,
                               const model::ClassInfo& rowClass,
                               const std::vector<SortField>& fields)
    : m_rowClass(rowClass)
{
    for (const SortField& field : fields) {
        if (!noteReads(classes, field.keyPath)) {
            m_readsAnything = true;
            return;
        }
    }
}

bool SortKeyChanges::noteReads(const model::ClassRegistry& classes, const QString& path)
{
    const model::ClassInfo* owner = &m_rowClass;
    const QStringList keys = path.split(u'.');
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // A value's own keys (a date's parts) or an operator over a list: not the objects' keys.
        if (!owner || keys[i].startsWith(u'@'))
            return false;
        const model::PropertyInfo* property = owner->property(keys[i]);
        if (!property)
            return false;
        m_read[owner].insert(property);
        if (property->kind == model::PropertyKind::Derived && !noteDerived(*owner, *property, 0))
            return false;
        if (isRelationship(*property))
            owner = classes.byEntityName(property->destinationEntity);
        else if (i + 1 < keys.size())
            return false;
    }
    return true;
}

bool SortKeyChanges::noteDerived(const model::ClassInfo& owner,
                                 const model::PropertyInfo& derived, int depth)
{
    if (depth > kDeepestDerived)
        return false;
    bool declared = false;
    for (const model::PropertyInfo* property : owner.properties()) {
        const auto dependents = owner.dependentKeys(property->name);
        if (std::find(dependents.begin(), dependents.end(), &derived) == dependents.end())
            continue;
        declared = true;
        // What the objects it leads to hold is read as well, and not declared here.
        if (isRelationship(*property))
            return false;
        m_read[&owner].insert(property);
        if (property->kind == model::PropertyKind::Derived &&
            !noteDerived(owner, *property, depth + 1))
            return false;
    }
    return declared;
}

const QSet<const model::PropertyInfo*>* SortKeyChanges::readOn(const model::ClassInfo& info) const
{
    for (const model::ClassInfo* owner = &info; owner; owner = owner->parent()) {
        const auto found = m_read.constFind(owner);
        if (found != m_read.constEnd())
            return &found.value();
    }
    return nullptr;
}

bool SortKeyChanges::touches(const model::ClassInfo& info, const QSet<QString>& keys) const
{
    const QSet<const model::PropertyInfo*>* read = readOn(info);
    if (!read)
        return false;
    if (keys.isEmpty())
        return true; // changed, but not said what
    for (const QString& key : keys) {
        const model::PropertyInfo* property = info.property(key);
        if (!property || read->contains(property))
            return true;
        for (const model::PropertyInfo* derived : info.dependentKeys(key)) {
            if (read->contains(derived))
                return true;
        }
    }
    return false;
}

bool SortKeyChanges::mayReorder(const model::ChangeSet& changes) const
{
    // Rows that come or go are another list; an object of a row's class made in the place of one
    // deleted may even stand where the deleted row stood.
    if (m_readsAnything || !changes.deleted.empty())
        return true;
    for (const model::Object* object : changes.inserted) {
        if (object->classInfo().isKindOf(m_rowClass))
            return true;
    }
    // The comics of one edit share their changed keys (one set, held by each): those are looked
    // at once, not once for each of 100,000 comics.
    const model::ClassInfo* lookedAtClass = nullptr;
    QSet<QString> lookedAtKeys;
    for (const auto& [object, keys] : changes.updated) {
        const model::ClassInfo& info = object->classInfo();
        if (&info == lookedAtClass && keys == lookedAtKeys)
            continue;
        if (touches(info, keys))
            return true;
        lookedAtClass = &info;
        lookedAtKeys = keys;
    }
    return false;
}

} // namespace cv::mainwindow
