/*
 * Looks a key name up once per receiver class, caches the binding and the property together, and
 * serves both kinds of read from that cache.
 */
#include "model/xml/ResolvedKey.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"
#include "model/core/ObjectSet.h"
#include "model/core/Reflectable.h"

namespace cv::model
{

ResolvedKey::ResolvedKey(QStringView name)
    : m_name(name.toString())
{
}

const ResolvedKey::Resolved& ResolvedKey::resolved(const ClassInfo& info) const
{
    for (const auto& [owner, found] : m_classes) {
        if (owner == &info)
            return found;
    }
    // A lookup that finds nothing is cached too. The returned reference lasts only until another
    // class is added, so callers copy the pointer out at once.
    return m_classes.emplace_back(&info, Resolved{info.binding(m_name), info.property(m_name)})
        .second;
}

Value ResolvedKey::value(const Reflectable& object) const
{
    if (const KeyBinding* binding = resolved(object.classInfo()).binding)
        return object.valueForBinding(*binding);
    return object.valueForUndefinedKey(m_name);
}

const ObjectSet& ResolvedKey::members(const Reflectable& owner) const
{
    // One shared empty set lets the method return a reference even when there is no relationship.
    static const ObjectSet kNone;
    const auto* object = dynamic_cast<const Object*>(&owner);
    const PropertyInfo* property = object ? resolved(object->classInfo()).property : nullptr;
    return property ? object->toMany(*property) : kNone;
}

} // namespace cv::model
