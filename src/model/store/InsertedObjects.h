#pragma once

#include <QHash>
#include <QString>

#include <unordered_map>
#include <vector>

namespace cv::model
{

class Object;

// A context's unsaved inserted objects in the order they were inserted (saves write them so),
// also by entity: a fetch or lookup of one entity looks at that entity's new objects only, not
// at every object a long import inserted since its last save.
class InsertedObjects
{
public:
    using const_iterator = std::vector<Object*>::const_iterator;

    const_iterator begin() const { return m_all.begin(); }
    const_iterator end() const { return m_all.end(); }
    bool empty() const { return m_all.empty(); }
    std::size_t size() const { return m_all.size(); }
    const std::vector<Object*>& items() const { return m_all; }
    // The objects of one entity, in the order they were inserted.
    const std::vector<Object*>& ofEntity(const QString& entity) const;

    void add(Object* object);
    void remove(Object* object);
    void clear();

private:
    std::vector<Object*> m_all;
    std::unordered_map<QString, std::vector<Object*>> m_byEntity;
};

} // namespace cv::model
