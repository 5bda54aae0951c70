#include "model/core/MatchIndex.h"

#include "model/core/ClassInfo.h"
#include "model/core/Object.h"

#include <algorithm>

namespace cv::model
{

namespace
{

// The property a key path ends in; its earlier keys name the object itself.
QStringView lastKey(QStringView keyPath)
{
    const qsizetype dot = keyPath.lastIndexOf(u'.');
    return dot < 0 ? keyPath : keyPath.mid(dot + 1);
}

} // namespace

bool MatchIndex::accepts(const Terms& terms)
{
    return !terms.empty() && std::all_of(terms.begin(), terms.end(), [](const auto& term) {
        return !term.first.isEmpty() && term.second.isString();
    });
}

Object* MatchIndex::find(const QString& entity, const Terms& terms) const
{
    if (!accepts(terms))
        return nullptr;
    const auto found = m_answers.constFind(Key{entity, terms});
    if (found == m_answers.constEnd())
        return nullptr;
    Object* object = *found;
    if (object->isDeleted())
        return nullptr;
    // The key paths read the object itself: each term is one of its properties.
    for (const auto& [keyPath, value] : terms) {
        const PropertyInfo* property = object->classInfo().property(lastKey(keyPath));
        if (!property || object->value(*property) != value)
            return nullptr;
    }
    return object;
}

void MatchIndex::remember(const QString& entity, const Terms& terms, Object& object)
{
    if (!accepts(terms) || object.isDeleted())
        return;
    Key key{entity, terms};
    m_answers.insert(key, &object);
    for (const auto& [keyPath, value] : terms) {
        const QString property = lastKey(keyPath).toString();
        m_byValue[ValueKey(property, value)].push_back(key);
        ++m_properties[property];
    }
    m_byObject[&object].push_back(key);
}

void MatchIndex::dropValue(const QString& property, const Value& value)
{
    if (!value.isString())
        return;
    const auto keys = m_byValue.find(ValueKey(property, value));
    if (keys == m_byValue.end())
        return;
    for (const Key& key : *keys)
        m_answers.remove(key);
    m_byValue.erase(keys);
}

void MatchIndex::dropAnswersOf(const Object& object)
{
    const auto keys = m_byObject.find(&object);
    if (keys == m_byObject.end())
        return;
    for (const Key& key : *keys) {
        const auto answer = m_answers.find(key);
        if (answer != m_answers.end() && *answer == &object)
            m_answers.erase(answer);
    }
    m_byObject.erase(keys);
}

void MatchIndex::objectInserted(const Object& object)
{
    if (m_answers.isEmpty())
        return;
    // A new object holding a remembered value would be the last match for it.
    for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it) {
        if (const PropertyInfo* property = object.classInfo().property(it.key()))
            dropValue(property->name, object.value(*property));
    }
}

void MatchIndex::objectChanged(const Object& object, const PropertyInfo& property,
                               const Value& oldValue)
{
    if (m_answers.isEmpty() || !m_properties.contains(property.name))
        return;
    const Value now = object.value(property);
    if (now == oldValue)
        return;
    // The object may no longer hold the value it was found by, and may now be the last
    // object holding another.
    dropAnswersOf(object);
    dropValue(property.name, now);
}

void MatchIndex::objectDeleted(const Object& object)
{
    dropAnswersOf(object);
}

void MatchIndex::clear()
{
    m_answers.clear();
    m_byValue.clear();
    m_byObject.clear();
    m_properties.clear();
}

} // namespace cv::model
