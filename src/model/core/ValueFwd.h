#pragma once

// The names of the value type and its lists, for headers that only pass values along: they
// need not recompile, nor make their includers recompile, when the value type changes.

#include <QList>

namespace cv::model
{

class Reflectable;
class Value;

// A list of objects as key-value access hands them out: to-many relationships and the flattened
// result of key paths through them. Distinct members, in the order they were first met.
using ObjectList = QList<Reflectable*>;
// A list of plain values, e.g. the role numbers of all credits of an item ("Creators.RoleID").
using ValueList = QList<Value>;

// How a member type converts to and from Value (ValueTraits.h).
template <class M, class Enable = void>
struct ValueTraits;

} // namespace cv::model
