#include "model/core/XmlNodeValue.h"

#include <QMetaType>
#include <QVariant>

namespace cv::model
{

namespace
{

// Lets QVariant::toString(), and so Value::toString(), read a carried node as its text. The
// conversion is registered once per process and never changes afterwards.
void registerTextConversion()
{
    static const bool registered = QMetaType::registerConverter<XmlNode, QString>(
        [](const XmlNode& node) { return node.text(); });
    Q_UNUSED(registered);
}

} // namespace

Value xmlNodeValue(const XmlNode& node)
{
    if (node.isNull())
        return {};
    registerTextConversion();
    return Value::fromOther(QVariant::fromValue(node));
}

XmlNode xmlNodeFromValue(const Value& value)
{
    if (value.type() != Value::Type::Other)
        return {};
    const QVariant variant = value.toVariant();
    if (variant.metaType() != QMetaType::fromType<XmlNode>())
        return {};
    return variant.value<XmlNode>();
}

} // namespace cv::model
