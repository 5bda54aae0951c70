// Finding objects by value without evaluating every object of their class.

#include "model/store/Context.h"

#include "model/core/ClassInfo.h"
#include "model/core/MatchIndex.h"
#include "model/core/Object.h"
#include "model/core/TextFold.h"
#include "model/store/SchemaMapping.h"

#include <algorithm>

namespace cv::model
{

namespace
{

// The property a key path reads on the object itself: its last key, when every key before it
// names the object (a folded one-to-one record); nullptr when the path leaves the object.
const PropertyInfo* indexableProperty(const ClassInfo& info, QStringView keyPath)
{
    // Walked as views: find-or-create asks this on every call.
    for (qsizetype dot = keyPath.indexOf(u'.'); dot >= 0; dot = keyPath.indexOf(u'.')) {
        const KeyBinding* hop = info.binding(keyPath.left(dot));
        if (!hop || hop->kind != KeyBinding::Kind::Self)
            return nullptr;
        keyPath = keyPath.mid(dot + 1);
    }
    const KeyBinding* last = info.binding(keyPath);
    return last && last->kind == KeyBinding::Kind::Property ? last->property : nullptr;
}

// The order of rows in a lookup's answer.
bool answersBefore(qint64 a, qint64 b)
{
    return (a < 0) != (b < 0) ? b < 0 : (a < 0 ? a > b : a < b);
}

} // namespace

void Context::ValueIndex::add(const Value& key, qint64 row)
{
    std::vector<qint64>& bucket = rows[key];
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), row, answersBefore);
    if (at == bucket.end() || *at != row)
        bucket.insert(at, row);
}

void Context::ValueIndex::remove(const Value& key, qint64 row)
{
    const auto bucket = rows.find(key);
    if (bucket == rows.end())
        return;
    const auto at = std::lower_bound(bucket->begin(), bucket->end(), row, answersBefore);
    if (at != bucket->end() && *at == row)
        bucket->erase(at);
    if (bucket->empty())
        rows.erase(bucket);
}

Value Context::ValueIndex::keyOf(const Value& value) const
{
    // The fold the comparison applies, so texts equal under the predicate share a key.
    if (!value.isString() || (!caseInsensitive && !diacriticInsensitive))
        return value;
    return Value(TextFold(caseInsensitive, diacriticInsensitive).fold(value.stringRef()));
}

bool Context::isIndexed(const Object& object) const
{
    return m_role == Role::Main || object.isInserted();
}

Context::ValueIndex& Context::valueIndex(const EntityMapping& mapping, const PropertyInfo& property,
                                         bool caseInsensitive, bool diacriticInsensitive)
{
    for (ValueIndex& index : m_valueIndexes) {
        if (index.property == &property && index.caseInsensitive == caseInsensitive &&
            index.diacriticInsensitive == diacriticInsensitive && index.entity == mapping.entity)
            return index;
    }
    ValueIndex& index = m_valueIndexes.emplace_back();
    index.entity = mapping.entity;
    index.property = &property;
    index.caseInsensitive = caseInsensitive;
    index.diacriticInsensitive = diacriticInsensitive;
    // Gathered first and put in order once: one value may stand for most of a large table.
    const auto add = [&](Object* object) {
        if (object->objectID().entity == mapping.entity && isIndexed(*object))
            index.rows[index.keyOf(object->value(property))].push_back(object->objectID().row);
    };
    if (m_role == Role::Main) {
        for (const auto& [row, object] : tableRows(mapping.table).rows)
            add(object.get());
    } else {
        for (Object* object : m_inserted.ofEntity(mapping.entity))
            add(object);
    }
    for (std::vector<qint64>& bucket : index.rows) {
        std::sort(bucket.begin(), bucket.end(), answersBefore);
        bucket.erase(std::unique(bucket.begin(), bucket.end()), bucket.end());
    }
    return index;
}

void Context::indexObject(Object& object, bool add)
{
    if (!isIndexed(object))
        return;
    for (ValueIndex& index : m_valueIndexes) {
        if (index.entity != object.objectID().entity)
            continue;
        const Value key = index.keyOf(object.value(*index.property));
        if (add)
            index.add(key, object.objectID().row);
        else
            index.remove(key, object.objectID().row);
    }
}

void Context::reindexObject(Object& object, const PropertyInfo& property, const Value& oldValue)
{
    if (!isIndexed(object))
        return;
    for (ValueIndex& index : m_valueIndexes) {
        if (index.property != &property || index.entity != object.objectID().entity)
            continue;
        const qint64 row = object.objectID().row;
        index.remove(index.keyOf(oldValue), row);
        index.add(index.keyOf(object.value(property)), row);
    }
}

void Context::forgetMatches()
{
    if (MatchIndex* matches = matchIndex())
        matches->clear();
}

void Context::objectDidSetPrimitive(Object& object, const PropertyInfo& property,
                                    const Value& oldValue)
{
    if (!m_valueIndexes.empty())
        reindexObject(object, property, oldValue);
    if (MatchIndex* matches = matchIndex())
        matches->objectChanged(object, property, oldValue);
}

std::optional<std::vector<Object*>> Context::lookUp(const EntityMapping& mapping,
                                                    const Predicate& predicate)
{
    if (auto preselected = preselectedObjects(mapping, predicate))
        return preselected;
    const auto lookup = predicate.equalityLookup();
    const PropertyInfo* property =
        lookup ? indexableProperty(*mapping.classInfo, lookup->keyPath) : nullptr;
    // Only values whose every change reaches the context can be indexed; long texts are left
    // out, since indexing them would read each one.
    if (!property || property->lazy ||
        (property->kind != PropertyKind::Attribute && property->kind != PropertyKind::ToOne))
        return std::nullopt;
    const ValueIndex& index =
        valueIndex(mapping, *property, lookup->caseInsensitive, lookup->diacriticInsensitive);
    std::vector<Object*> result;
    const auto bucket = index.rows.constFind(index.keyOf(lookup->value));
    if (bucket == index.rows.constEnd())
        return result;
    for (qint64 row : *bucket) {
        Object* object = findLoaded(mapping.table, row);
        if (object && object->objectID().entity == mapping.entity && isIndexed(*object))
            result.push_back(object);
    }
    return result;
}

std::optional<std::vector<Object*>> Context::preselectedObjects(const EntityMapping& mapping,
                                                                const Predicate& predicate)
{
    // Only where the whole table is in memory: every stored row the test names has its object.
    if (m_role != Role::Main || !tableRows(mapping.table).loaded)
        return std::nullopt;
    const std::optional<Predicate::Preselection> preselection = predicate.preselection();
    if (!preselection || preselection->table != mapping.table || !preselection->rows)
        return std::nullopt;
    const std::optional<std::vector<qint64>> rows = preselection->rows();
    if (!rows)
        return std::nullopt;
    const auto isOfEntity = [&](const Object& object) {
        return m_mapping.forObject(object) == &mapping;
    };
    std::vector<Object*> result;
    for (qint64 row : *rows) {
        Object* object = findLoaded(mapping.table, row);
        // The store knows the saved state only: unsaved objects are tested each below.
        if (object && !object->isInserted() && !object->isUpdated() &&
            object->objectID().entity == mapping.entity)
            result.push_back(object);
    }
    for (Object* object : m_inserted.ofEntity(mapping.entity)) {
        if (isOfEntity(*object))
            result.push_back(object);
    }
    for (Object* object : m_updated.objects()) {
        if (isOfEntity(*object))
            result.push_back(object);
    }
    return result;
}

} // namespace cv::model
