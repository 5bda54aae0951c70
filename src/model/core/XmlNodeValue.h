#pragma once

#include "foundation/XmlNode.h"
#include "model/core/ValueTraits.h"

namespace cv::model
{

// An XML node travelling as a Value, so that a parse operation named by a parsing row receives
// the node the row's path found. An operation declared with a text parameter receives the node's
// text instead (its untouched string value), and one declared with an XmlNode parameter the node
// itself. A null node travels as nil.
Value xmlNodeValue(const XmlNode& node);
// The node a value carries; a null node for nil and for any other value.
XmlNode xmlNodeFromValue(const Value& value);

template <>
struct ValueTraits<XmlNode> {
    static Value toValue(const XmlNode& node) { return xmlNodeValue(node); }
    static XmlNode fromValue(const Value& value) { return xmlNodeFromValue(value); }
    static bool same(const XmlNode& a, const XmlNode& b) { return a == b; }
};

} // namespace cv::model
