#pragma once

#include "model/core/ValueFwd.h"

#include <QString>
#include <QStringView>

#include <memory>

namespace cv::model
{

class Reflectable;

// A dotted key path ("Series.DisplayName", "Creators.CreditPerson", "Stories.@count") compiled
// once. Each hop is resolved per receiver class on first use and cached, so evaluating costs a
// probe per hop and no text handling. Hops through to-many relationships flatten: the result is
// one collection of distinct members in the order first met. "@count" counts the collection
// reached so far. Hops through nil read nil; a key a class does not know goes to its
// undefined-key hook.
class KeyPath
{
public:
    KeyPath() = default;
    explicit KeyPath(QStringView path);

    bool isEmpty() const { return !d; }
    const QString& toString() const;
    int hopCount() const;
    // The first key (the attribute a one-hop path names).
    QString firstKey() const;

    Value evaluate(const Reflectable& root) const;
    // A collection root (a list of objects) is walked member by member and flattened.
    Value evaluate(const Value& root) const;
    // Writes at the end of the path: every hop but the last is read, the last key is set on the
    // object reached. Nothing happens when an intermediate hop is nil or a collection.
    void set(Reflectable& root, const Value& value) const;

    // Calls f(const Value&) for each leaf value the path reaches (each member of a flattened
    // collection), without building the collection; f returns false to stop early. Returns false
    // when stopped. "@count" yields one number.
    template <class F>
    bool visit(const Reflectable& root, F&& f) const
    {
        return visitImpl(root, &invokeVisitor<std::remove_reference_t<F>>, &f);
    }

    friend bool operator==(const KeyPath& a, const KeyPath& b);

    struct Compiled;

private:
    using Visitor = bool (*)(void* context, const Value& value);
    template <class F>
    static bool invokeVisitor(void* context, const Value& value)
    {
        return (*static_cast<F*>(context))(value);
    }
    bool visitImpl(const Reflectable& root, Visitor visitor, void* context) const;

    std::shared_ptr<const Compiled> d;
};

} // namespace cv::model
