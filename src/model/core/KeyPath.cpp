/*
 * Compiles a dotted path into interned keys once, then reads, writes or visits values along it. A
 * read follows single objects in a loop; at a collection it applies the rest of the path to each
 * member and merges the results, so flatten and evaluateFrom call each other. Visiting takes the
 * same hops but hands over leaves one by one, without removing duplicates. A blank path has no
 * compiled form and stands for the root itself.
 */
#include "model/core/KeyPath.h"

#include "model/core/ClassInfo.h"
#include "model/core/Key.h"
#include "model/core/Reflectable.h"
#include "model/core/Value.h"

#include <QSet>

#include <vector>

namespace cv::model
{

struct KeyPath::Compiled {
    struct Segment {
        QString key;
        KeyId id = kNoKey;
    };
    // The trimmed source text, which toString returns and equality compares.
    QString text;
    // The keys before a "@count" (anything after it is ignored).
    std::vector<Segment> segments;
    bool counts = false;
};

namespace
{

using Segment = KeyPath::Compiled::Segment;

// Reads one key on one object: through the class description when the class knows the key,
// else through the object's undefined-key hook.
Value readKey(const Reflectable& object, const Segment& segment)
{
    if (const KeyBinding* b = object.classInfo().binding(segment.id))
        return object.valueForBinding(*b);
    return object.valueForUndefinedKey(segment.key);
}

// Collects the leaves of a flattened walk: distinct, in the order first met.
class Collector
{
public:
    void add(const Value& v)
    {
        if (v.isNil())
            return;
        if (v.type() == Value::Type::Objects) {
            for (Reflectable* o : v.objectsRef())
                addObject(o);
        } else if (v.type() == Value::Type::Values) {
            // Nested collections are opened recursively, so the result is a single flat list.
            for (const Value& member : v.valuesRef())
                add(member);
        } else if (Reflectable* o = v.toObject()) {
            addObject(o);
        } else if (!m_seenValues.contains(v)) {
            m_seenValues.insert(v);
            m_values.append(v);
        }
    }
    Value result() const
    {
        if (m_values.isEmpty())
            return Value(m_objects);
        if (m_objects.isEmpty())
            return Value(m_values);
        // Order of meeting holds only within each kind: 1, A, 2 with an object A comes out as A,
        // 1, 2.
        ValueList mixed;
        for (Reflectable* o : m_objects)
            mixed.append(Value(o));
        return Value(mixed + m_values);
    }

private:
    void addObject(Reflectable* o)
    {
        if (o && !m_seenObjects.contains(o)) {
            m_seenObjects.insert(o);
            m_objects.append(o);
        }
    }
    ObjectList m_objects;
    // A QSet has no order, so the lists keep the order and the sets only tell what was already
    // seen.
    QSet<Reflectable*> m_seenObjects;
    ValueList m_values;
    QSet<Value> m_seenValues;
};

Value evaluateFrom(const Reflectable& start, const std::vector<Segment>& segments, size_t first);

// The rest of the path applied to each member of a collection, flattened.
Value flatten(const ObjectList& members, const std::vector<Segment>& segments, size_t first)
{
    // Happens for the path "@count" applied to a collection: there are no keys to read, and the
    // members are returned as they are, duplicates included.
    if (first >= segments.size())
        return Value(members);
    Collector collector;
    for (Reflectable* member : members)
        if (member)
            collector.add(evaluateFrom(*member, segments, first));
    return collector.result();
}

Value evaluateFrom(const Reflectable& start, const std::vector<Segment>& segments, size_t first)
{
    const Reflectable* current = &start;
    for (size_t i = first; i < segments.size(); ++i) {
        Value v = readKey(*current, segments[i]);
        const size_t next = i + 1;
        // The last key's value is returned untouched, so a collection read here keeps its
        // duplicates unless an earlier hop was a collection too.
        if (next == segments.size())
            return v;
        if (Reflectable* o = v.toObject()) {
            current = o;
            continue;
        }
        // For "comics.series.title" the list read at segment 0 sends each comic through segments 1
        // and 2; two comics with the same title yield it once.
        if (v.type() == Value::Type::Objects)
            return flatten(v.objectsRef(), segments, next);
        if (v.type() == Value::Type::Values)
            return flatten(v.toObjects(), segments, next);
        return {}; // a hop through nil or a plain value reads nil
    }
    // Reached only when there is no segment to read, as with "@count" alone on an object.
    return Value(const_cast<Reflectable*>(current));
}

using Visitor = bool (*)(void*, const Value&);

// Emits every leaf; nil leaves only outside collections (a collection holds no nil).
bool visitFrom(const Reflectable& start, const std::vector<Segment>& segments, size_t first,
               bool inCollection, Visitor visitor, void* context)
{
    const Reflectable* current = &start;
    for (size_t i = first; i < segments.size(); ++i) {
        Value v = readKey(*current, segments[i]);
        const size_t next = i + 1;
        if (next == segments.size()) {
            if (v.isCollection()) {
                for (const Value& member : v.toValueList())
                    if (!visitor(context, member))
                        return false;
                return true;
            }
            return (v.isNil() && inCollection) ? true : visitor(context, v);
        }
        if (Reflectable* o = v.toObject()) {
            current = o;
            continue;
        }
        if (v.isCollection()) {
            // Passing true makes the rest of the walk skip nils, which a collection would not
            // hold.
            for (Reflectable* member : v.toObjects())
                if (member && !visitFrom(*member, segments, next, true, visitor, context))
                    return false;
            return true;
        }
        // Outside a collection a broken hop emits one nil, matching what evaluate returns for it.
        return inCollection ? true : visitor(context, Value());
    }
    return visitor(context, Value(const_cast<Reflectable*>(current)));
}

} // namespace

KeyPath::KeyPath(QStringView path)
{
    if (path.trimmed().isEmpty())
        return;
    auto compiled = std::make_shared<Compiled>();
    compiled->text = path.trimmed().toString();
    // Empty parts are kept: "a..b" compiles to three segments, the middle one with an empty key
    // and kNoKey.
    for (QStringView part : QStringView(compiled->text).split(u'.')) {
        Segment s;
        s.key = part.trimmed().toString();
        if (s.key == u"@count") {
            // The count of the whole flattened collection reached so far.
            compiled->counts = true;
            break;
        }
        s.id = Keys::intern(s.key);
        compiled->segments.push_back(std::move(s));
    }
    d = std::move(compiled);
}

const QString& KeyPath::toString() const
{
    static const QString empty;
    return d ? d->text : empty;
}

int KeyPath::hopCount() const
{
    // "comics.@count" has one segment but two hops, as the count is a step of its own.
    return d ? static_cast<int>(d->segments.size()) + (d->counts ? 1 : 0) : 0;
}

QString KeyPath::firstKey() const
{
    // Null for a blank path and also for "@count" alone, which has no segments.
    return d && !d->segments.empty() ? d->segments.front().key : QString();
}

namespace
{

Value countOf(const Value& v)
{
    return Value(static_cast<qint64>(v.count()));
}

} // namespace

Value KeyPath::evaluate(const Reflectable& root) const
{
    if (!d)
        return Value(const_cast<Reflectable*>(&root));
    const Value v = evaluateFrom(root, d->segments, 0);
    // The count is taken after flattening: "comics.series.@count" over three comics in two series
    // gives 2, as the shared series is collected once.
    return d->counts ? countOf(v) : v;
}

Value KeyPath::evaluate(const Value& root) const
{
    if (Reflectable* o = root.toObject())
        return evaluate(*o);
    // A nil or plain root has no keys, so any path gives nil here, even a counting one.
    if (!root.isCollection())
        return d ? Value() : root;
    if (!d)
        return root;
    const Value v = flatten(root.toObjects(), d->segments, 0);
    return d->counts ? countOf(v) : v;
}

void KeyPath::set(Reflectable& root, const Value& value) const
{
    if (!d)
        return;
    Reflectable* current = &root;
    const auto& segments = d->segments;
    // A count cannot be written, and without a segment there is no key to write to.
    if (d->counts || segments.empty())
        return;
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        // Every key but the last must lead to an object; otherwise the call returns with nothing
        // written and no error.
        current = readKey(*current, segments[i]).toObject();
        if (!current)
            return;
    }
    const Segment& last = segments.back();
    // The same choice as in readKey, so a key is written by the route it is read by.
    if (const KeyBinding* b = current->classInfo().binding(last.id))
        current->setValueForBinding(*b, value);
    else
        current->setValueForUndefinedKey(last.key, value);
}

bool KeyPath::visitImpl(const Reflectable& root, Visitor visitor, void* context) const
{
    if (!d)
        return visitor(context, Value(const_cast<Reflectable*>(&root)));
    // A counting path emits exactly one value, the number, instead of the members.
    if (d->counts)
        return visitor(context, evaluate(root));
    return visitFrom(root, d->segments, 0, false, visitor, context);
}

bool operator==(const KeyPath& a, const KeyPath& b)
{
    // Only the text counts: "a.b" and "a. b" differ although they compile to the same keys.
    return a.toString() == b.toString();
}

} // namespace cv::model
