#pragma once

#include "model/core/Value.h"

#include <QtGlobal>

#include <memory>
#include <unordered_set>
#include <vector>

namespace cv::model
{

class Object;

// The value of a to-many relationship: distinct members (set semantics) in insertion order.
// Membership tests stay O(1) for large relationships (a series with thousands of issues).
class ObjectSet
{
public:
    using const_iterator = std::vector<Object*>::const_iterator;

    ObjectSet() = default;
    ObjectSet(std::initializer_list<Object*> objects);
    ObjectSet(const ObjectSet& other);
    ObjectSet& operator=(const ObjectSet& other);
    ObjectSet(ObjectSet&&) noexcept = default;
    ObjectSet& operator=(ObjectSet&&) noexcept = default;
    ~ObjectSet();

    bool contains(const Object* object) const;
    // False when the object is null or already a member.
    bool insert(Object* object);
    bool remove(const Object* object);
    void clear();

    qsizetype size() const { return static_cast<qsizetype>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    Object* at(qsizetype i) const { return m_items[static_cast<size_t>(i)]; }
    const std::vector<Object*>& items() const { return m_items; }

    ObjectList toList() const;

    friend bool operator==(const ObjectSet& a, const ObjectSet& b);

private:
    void buildIndexIfLarge();

    std::vector<Object*> m_items;
    // Built only once the set is large enough for linear search to hurt.
    std::unique_ptr<std::unordered_set<const Object*>> m_index;
};

} // namespace cv::model
