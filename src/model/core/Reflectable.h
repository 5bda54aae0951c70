#pragma once

#include "model/core/ClassInfo.h"
#include "model/core/ValueFwd.h"

#include <QStringView>

#include <initializer_list>
#include <optional>

namespace cv::model
{

// Declares the class description of a reflectable class: a static `staticClassInfo()` that the
// class defines with a ClassBuilder, and the virtual `classInfo()` answering it.
#define CV_REFLECTABLE                                                                             \
public:                                                                                            \
    static const ::cv::model::ClassInfo& staticClassInfo();                                        \
    const ::cv::model::ClassInfo& classInfo() const override                                       \
    {                                                                                              \
        return staticClassInfo();                                                                  \
    }                                                                                              \
                                                                                                   \
private:

// Everything that key-value access, key paths, predicates and sort descriptors work on: stored
// objects and plain ones (edit proxies, search results). Keys resolve through the class
// description; a key it does not know goes to the undefined-key hooks, which by default read nil
// and ignore writes.
class Reflectable
{
public:
    Reflectable() = default;
    Reflectable(const Reflectable&) = default;
    Reflectable& operator=(const Reflectable&) = default;
    virtual ~Reflectable() = default;

    virtual const ClassInfo& classInfo() const = 0;

    Value valueForKey(QStringView key) const;
    // The same by an interned name: for loops reading one key of many objects.
    Value valueForKey(KeyId key) const;
    void setValueForKey(QStringView key, const Value& value);
    // Compiles the path each call; code that repeats a path keeps a KeyPath instead.
    Value valueForKeyPath(QStringView path) const;
    void setValueForKeyPath(QStringView path, const Value& value);

    bool respondsTo(QStringView selector) const { return classInfo().respondsTo(selector); }
    // Runs a named operation; nullopt when the class has no operation of that exact selector or
    // the argument count does not match.
    std::optional<Value> perform(QStringView selector, std::initializer_list<Value> args = {});
    std::optional<Value> perform(const OperationInfo& operation, std::span<const Value> args);

    // What one resolved key reads and writes on this object (used by KeyPath).
    Value valueForBinding(const KeyBinding& binding) const;
    void setValueForBinding(const KeyBinding& binding, const Value& value);

    // Hooks for keys the class description does not know (user-defined-field pseudo-keys, edit
    // proxies forwarding to their items). Reading answers nil; writing answers false = ignored.
    virtual Value valueForUndefinedKey(QStringView key) const;
    virtual bool setValueForUndefinedKey(QStringView key, const Value& value);
};

} // namespace cv::model
