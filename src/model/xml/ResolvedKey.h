#pragma once

#include "model/core/Value.h"

#include <QString>
#include <QStringView>

#include <utility>
#include <vector>

namespace cv::model
{

class ClassInfo;
class ObjectSet;
class Reflectable;
struct KeyBinding;
struct PropertyInfo;

// One key a writer reads of every item, resolved once per receiver class: a read is then a
// short scan of the classes met so far and one accessor call, not a lookup of the name per
// item. It reads what valueForKey(name) reads, the undefined-key hook included. Not shared
// between threads: each writer holds its own.
class ResolvedKey
{
public:
    explicit ResolvedKey(QStringView name);

    Value value(const Reflectable& object) const;
    QString text(const Reflectable& object) const { return value(object).toString(); }
    Reflectable* object(const Reflectable& object) const { return value(object).toObject(); }
    // The members of a stored to-many relationship of this name; none for anything else.
    const ObjectSet& members(const Reflectable& owner) const;

private:
    struct Resolved {
        const KeyBinding* binding = nullptr;
        const PropertyInfo* property = nullptr;
    };
    const Resolved& resolved(const ClassInfo& info) const;

    QString m_name;
    // The classes met so far; an export meets a handful.
    mutable std::vector<std::pair<const ClassInfo*, Resolved>> m_classes;
};

} // namespace cv::model
