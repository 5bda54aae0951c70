#pragma once

#include "model/core/Reflectable.h"

#include <type_traits>

namespace cv::model
{

// The object as a `T` when its class description is T's or one below it; nullptr otherwise.
// For loops over a large selection: a dynamic_cast down a deep class tree compares type names at
// each step, where the class descriptions answer by a few pointer compares. T is a reflectable
// class (it declares its own description), and every class below it declares one that names
// T's among its parents.
template <class T, class R>
auto kindCast(R* object) -> std::conditional_t<std::is_const_v<R>, const T*, T*>
{
    static_assert(std::is_base_of_v<Reflectable, T>);
    if (!object || !object->classInfo().isKindOf(T::staticClassInfo()))
        return nullptr;
    return static_cast<std::conditional_t<std::is_const_v<R>, const T*, T*>>(object);
}

} // namespace cv::model
