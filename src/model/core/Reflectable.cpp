/*
 * Turns keys and selectors into reads, writes and calls through the object's class description. A
 * key is looked up as a binding and handed to the binding methods, and one without a binding goes
 * to the virtual undefined-key hooks. Key paths are compiled for the call and evaluated from this
 * object. Operations take their own route through perform, which calls a registered invoker or
 * acts on the property the operation was synthesised from.
 */
#include "model/core/Reflectable.h"

#include "model/core/KeyPath.h"
#include "model/core/Object.h"
#include "model/core/Value.h"

namespace cv::model
{

Value Reflectable::valueForKey(QStringView key) const
{
    if (const KeyBinding* b = classInfo().binding(key))
        return valueForBinding(*b);
    return valueForUndefinedKey(key);
}

Value Reflectable::valueForKey(KeyId key) const
{
    if (const KeyBinding* b = classInfo().binding(key))
        return valueForBinding(*b);
    return valueForUndefinedKey(Keys::name(key));
}

void Reflectable::setValueForKey(QStringView key, const Value& value)
{
    if (const KeyBinding* b = classInfo().binding(key))
        setValueForBinding(*b, value);
    else
        setValueForUndefinedKey(key, value);
}

Value Reflectable::valueForKeyPath(QStringView path) const
{
    return KeyPath(path).evaluate(*this);
}

void Reflectable::setValueForKeyPath(QStringView path, const Value& value)
{
    KeyPath(path).set(*this, value);
}

Value Reflectable::valueForBinding(const KeyBinding& binding) const
{
    switch (binding.kind) {
    case KeyBinding::Kind::Property:
        return binding.property->accessor->get(*this);
    case KeyBinding::Kind::Self:
        // The result refers to this very object, so a path step of this kind goes on reading from
        // the same receiver.
        return Value(const_cast<Reflectable*>(this));
    case KeyBinding::Kind::Getter:
        // Getters registered as operations do not change the object; the invoker interface is
        // shared with mutating operations and so takes a non-const receiver.
        return binding.operation->invoker->invoke(const_cast<Reflectable&>(*this), {});
    }
    return {};
}

void Reflectable::setValueForBinding(const KeyBinding& binding, const Value& value)
{
    // A folded record or a getter has nothing to write to; like an unknown key, it is ignored.
    if (binding.kind == KeyBinding::Kind::Property && binding.property->accessor->isSettable())
        binding.property->accessor->set(*this, value);
}

Value Reflectable::valueForUndefinedKey(QStringView) const
{
    return {};
}

bool Reflectable::setValueForUndefinedKey(QStringView, const Value&)
{
    return false;
}

std::optional<Value> Reflectable::perform(QStringView selector, std::initializer_list<Value> args)
{
    const OperationInfo* op = classInfo().operation(selector);
    if (!op)
        return std::nullopt;
    // The span only views the list's array, which lives until the caller's full expression ends.
    return perform(*op, std::span<const Value>(args.begin(), args.size()));
}

std::optional<Value> Reflectable::perform(const OperationInfo& op, std::span<const Value> args)
{
    // This check comes first because the args[0] reads below rely on it: a one-argument setter
    // called with none answers nullopt here.
    if (static_cast<int>(args.size()) != op.argumentCount)
        return std::nullopt;
    using S = OperationInfo::Synthesised;
    if (op.synthesised == S::No)
        return op.invoker->invoke(*this, args);
    const PropertyInfo& p = *op.property;
    switch (op.synthesised) {
    case S::Getter:
        return p.accessor->get(*this);
    case S::Setter:
        p.accessor->set(*this, args[0]);
        // A nil value inside the optional means the operation ran without a result, unlike
        // nullopt, which means it was not run.
        return Value();
    default:
        break;
    }
    // The add/remove operations exist only for to-many relationships of stored objects.
    auto* self = dynamic_cast<Object*>(this);
    if (!self)
        return Value();
    const bool add = op.synthesised == S::AddObject || op.synthesised == S::AddObjects;
    // The single and plural forms share this loop, since the argument is read as a list either
    // way.
    for (Reflectable* r : args[0].toObjects()) {
        auto* member = dynamic_cast<Object*>(r);
        // A member that is not a stored object is skipped and the rest are still handled.
        if (!member)
            continue;
        if (add)
            self->addToMany(p, member);
        else
            self->removeFromMany(p, member);
    }
    return Value();
}

} // namespace cv::model
