#pragma once

#include "model/core/Value.h"

#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace cv::model
{

class Object;
struct PropertyInfo;

// The answers find-or-create gave during a long run of lookups by name (an import), so that a
// name met again is found without asking the store for every object of its entity. An answer is
// the object the full lookup would give last: it stays only while nothing could have changed
// that. The context reports each insert, change and deletion; any of them that could make
// another object the last one with a remembered name, or the answer no longer hold its name,
// drops the answer, and the next lookup asks the store again. Merges, rollbacks and refreshes
// write values past those reports: the context forgets everything then.
//
// Only texts are remembered, compared exactly (as the equality lookup compares them), and the
// key paths name the object's own properties (its folded naming record included).
class MatchIndex
{
public:
    using Terms = std::vector<std::pair<QString, Value>>; // key path, value

    // Whether answers for these terms can be remembered at all.
    static bool accepts(const Terms& terms);
    // The object remembered for the terms, when it still holds each of their values and is not
    // deleted; nullptr otherwise.
    Object* find(const QString& entity, const Terms& terms) const;
    void remember(const QString& entity, const Terms& terms, Object& object);

    void objectInserted(const Object& object);
    void objectChanged(const Object& object, const PropertyInfo& property, const Value& oldValue);
    void objectDeleted(const Object& object);
    void clear();
    qsizetype size() const { return m_answers.size(); }

private:
    struct Key {
        QString entity;
        Terms terms;
        bool operator==(const Key& other) const = default;
        friend size_t qHash(const Key& key, size_t seed = 0)
        {
            size_t hash = qHash(key.entity, seed);
            for (const auto& [keyPath, value] : key.terms)
                hash = qHashMulti(hash, keyPath, value);
            return hash;
        }
    };
    using ValueKey = std::pair<QString, Value>; // property name, value held
    void dropValue(const QString& property, const Value& value);
    void dropAnswersOf(const Object& object);

    QHash<Key, Object*> m_answers;
    // What drops an answer: an object coming to hold one of its values, or its own object
    // changing a remembered property. Keys of answers dropped since are left: they drop nothing.
    QHash<ValueKey, std::vector<Key>> m_byValue;
    QHash<const Object*, std::vector<Key>> m_byObject;
    QHash<QString, int> m_properties; // the property names remembered values are in
};

} // namespace cv::model
