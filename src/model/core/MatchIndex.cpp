#include "model/core/MatchIndex.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/Object.h"
#include "model/core/ObjectContext.h"

#include <algorithm>

namespace cv::model
{

namespace
{

// The property a key path ends in; its earlier keys name the object itself.
QString lastKey(const QString& keyPath)
{
    const qsizetype dot = keyPath.lastIndexOf(u'.');
    return dot < 0 ? keyPath : keyPath.mid(dot + 1);
}

// One text stands for itself (most lookups are by one name); several are joined with their
// lengths, so that no two lists of texts share a key.
QString textKey(const QStringList& texts)
{
    if (texts.size() == 1)
        return texts.front();
    QString key;
    for (const QString& text : texts)
        key += QString::number(text.size()) + u':' + text;
    return key;
}

QString textKey(const MatchIndex::Terms& terms)
{
    QStringList texts;
    texts.reserve(qsizetype(terms.size()));
    for (const auto& term : terms)
        texts << term.second.toString();
    return textKey(texts);
}

} // namespace

MatchIndex::MatchIndex(StoreAccess store)
    : m_store(std::move(store))
{
}

bool MatchIndex::accepts(const Terms& terms)
{
    return !terms.empty() && std::all_of(terms.begin(), terms.end(), [](const auto& term) {
        return !term.first.isEmpty() && term.second.isString();
    });
}

MatchIndex::Shape& MatchIndex::shapeFor(const QString& entity, const Terms& terms)
{
    const auto same = [&](const Shape& shape) {
        if (shape.entity != entity || shape.properties.size() != qsizetype(terms.size()))
            return false;
        for (size_t i = 0; i < terms.size(); ++i) {
            if (shape.properties[qsizetype(i)] != lastKey(terms[i].first))
                return false;
        }
        return true;
    };
    const auto found = std::find_if(m_shapes.begin(), m_shapes.end(), same);
    if (found != m_shapes.end())
        return *found;
    Shape& shape = m_shapes.emplace_back();
    shape.entity = entity;
    for (const auto& term : terms)
        shape.properties << lastKey(term.first);
    return shape;
}

bool MatchIndex::isOf(const Object& object, const Shape& shape)
{
    const QString entity = object.entityName();
    if (entity == shape.entity)
        return true;
    const ObjectContext* context = object.context();
    return context && context->classes().isSubentity(entity, shape.entity);
}

bool MatchIndex::reads(const Shape& shape, const QString& property)
{
    return shape.properties.contains(property);
}

std::optional<QString> MatchIndex::keyOf(const Object& object, const Shape& shape,
                                         const PropertyInfo* changed, const Value* value)
{
    QStringList texts;
    texts.reserve(shape.properties.size());
    for (const QString& name : shape.properties) {
        const PropertyInfo* property = object.classInfo().property(name);
        if (!property)
            return std::nullopt;
        const Value held = property == changed ? *value : object.value(*property);
        if (!held.isString())
            return std::nullopt;
        texts << held.toString();
    }
    return textKey(texts);
}

void MatchIndex::noteHeld(Shape& shape, const QString& key)
{
    if (shape.complete)
        shape.known.insert(key, nullptr);
    else
        shape.known.remove(key);
}

void MatchIndex::dropAnswer(Shape& shape, const QString& key, const Object& object)
{
    const auto answer = shape.known.find(key);
    if (answer == shape.known.end() || *answer != &object)
        return;
    // The store may still hold the texts: a complete shape keeps them as held.
    if (shape.complete)
        *answer = nullptr;
    else
        shape.known.erase(answer);
}

void MatchIndex::learnHeldTexts(Shape& shape)
{
    std::optional<std::vector<QStringList>> stored =
        m_store.storedTexts(shape.entity, shape.properties);
    if (!stored) {
        shape.unreadable = true; // asked once: the store's columns do not change
        return;
    }
    // Answers found so far stay: each is still the last match for its texts (operator[] adds
    // a held text without an answer and leaves an existing entry as it is).
    for (const QStringList& texts : *stored)
        shape.known[textKey(texts)];
    for (const Object* object : m_unsaved) {
        if (object->isDeleted() || !isOf(*object, shape))
            continue;
        if (const std::optional<QString> key = keyOf(*object, shape))
            shape.known[*key];
    }
    shape.complete = true;
}

std::optional<Object*> MatchIndex::find(const QString& entity, const Terms& terms)
{
    if (!accepts(terms))
        return std::nullopt;
    // A merge may clear the index: it comes before any shape is looked at.
    if (m_store.mergePendingSaves)
        m_store.mergePendingSaves();
    Shape& shape = shapeFor(entity, terms);
    // The held texts can be learnt only while every unsaved object has been reported.
    if (!shape.complete && !shape.unreadable && m_seesAllUnsaved && m_store.storedTexts)
        learnHeldTexts(shape);
    const auto found = shape.known.constFind(textKey(terms));
    if (found == shape.known.constEnd()) {
        if (shape.complete)
            return nullptr;
        return std::nullopt;
    }
    Object* object = *found;
    if (!object || object->isDeleted())
        return std::nullopt;
    // The key paths read the object itself: each term is one of its properties.
    for (qsizetype i = 0; i < shape.properties.size(); ++i) {
        const PropertyInfo* property = object->classInfo().property(shape.properties[i]);
        if (!property || object->value(*property) != terms[size_t(i)].second)
            return std::nullopt;
    }
    return object;
}

void MatchIndex::remember(const QString& entity, const Terms& terms, Object& object)
{
    if (!accepts(terms) || object.isDeleted())
        return;
    Shape& shape = shapeFor(entity, terms);
    const QString key = textKey(terms);
    // Only an object holding the texts is an answer: each change of them reaches the index,
    // so no answer outlives its object.
    if (keyOf(object, shape) != key)
        return;
    shape.known.insert(key, &object);
}

void MatchIndex::objectInserted(Object& object)
{
    m_unsaved.insert(&object);
    for (Shape& shape : m_shapes) {
        if (!isOf(object, shape))
            continue;
        // A new object holding remembered texts would be the last match for them.
        if (const std::optional<QString> key = keyOf(object, shape))
            noteHeld(shape, *key);
    }
}

void MatchIndex::objectChanged(Object& object, const PropertyInfo& property, const Value& oldValue)
{
    // Only objects the context will write count: a quiet write to a stored object is not among
    // what a fetch finds.
    if (object.isInserted() || object.isUpdated())
        m_unsaved.insert(&object);
    for (Shape& shape : m_shapes) {
        if (!reads(shape, property.name) || !isOf(object, shape))
            continue;
        // The object may no longer hold the texts it was found by, and may now be the last
        // object holding others.
        if (const std::optional<QString> old = keyOf(object, shape, &property, &oldValue))
            dropAnswer(shape, *old, object);
        if (const std::optional<QString> now = keyOf(object, shape))
            noteHeld(shape, *now);
    }
}

void MatchIndex::objectDeleted(const Object& object)
{
    m_unsaved.erase(&object);
    for (Shape& shape : m_shapes) {
        if (!isOf(object, shape))
            continue;
        if (const std::optional<QString> key = keyOf(object, shape))
            dropAnswer(shape, *key, object);
    }
}

void MatchIndex::nothingUnsaved()
{
    m_unsaved.clear();
    m_seesAllUnsaved = true;
}

void MatchIndex::storeChanged()
{
    m_shapes.clear();
}

void MatchIndex::clear()
{
    m_shapes.clear();
    m_unsaved.clear();
    m_seesAllUnsaved = false;
}

qsizetype MatchIndex::size() const
{
    qsizetype answers = 0;
    for (const Shape& shape : m_shapes)
        answers += std::count_if(shape.known.cbegin(), shape.known.cend(),
                                 [](const Object* object) { return object != nullptr; });
    return answers;
}

} // namespace cv::model
