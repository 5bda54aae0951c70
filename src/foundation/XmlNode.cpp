#include "foundation/XmlNode.h"

#include "foundation/XPathCache.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstring>

namespace cv
{

namespace
{

QString fromXml(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Strings libxml2 hands over are ours to free.
QString takeXml(xmlChar* text)
{
    QString result = fromXml(text);
    xmlFree(text);
    return result;
}

bool hasName(const xmlChar* nodeName, QAnyStringView name)
{
    return QAnyStringView(QUtf8StringView(reinterpret_cast<const char*>(nodeName))) == name;
}

// Nodes a handle may stand for. The namespace nodes of a node set are not tree nodes (they are
// copies owned by the XPath result), and declarations inside a DTD have another layout.
bool isTreeNode(const xmlNode* node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE:
    case XML_DOCUMENT_NODE:
        return true;
    default:
        return false;
    }
}

bool isNamedChild(const xmlNode* child, const QByteArray& name)
{
    // Most children differ in their first letter: those cost no call of strcmp.
    const char* childName = reinterpret_cast<const char*>(child->name);
    return child->type == XML_ELEMENT_NODE && child->ns == nullptr && childName != nullptr &&
           childName[0] == name.front() && std::strcmp(name.constData(), childName) == 0;
}

// The elements a path of child names selects, in document order: the children of the first
// match come before those of the second. An unprefixed name matches elements in no namespace
// only, as in XPath. Loaders ask a hundred paths of every item, most of one step: the elements
// are gathered into `found` without lists in between, which cost more than the walk.
void selectChildren(xmlNode* context, const QList<QByteArray>& steps, std::vector<xmlNode*>& found)
{
    std::vector<xmlNode*> current;
    std::vector<xmlNode*> next;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QByteArray& step = steps[i];
        const bool last = i + 1 == steps.size();
        auto take = [&](xmlNode* parent) {
            for (xmlNode* child = parent->children; child != nullptr; child = child->next) {
                if (!isNamedChild(child, step))
                    continue;
                if (last)
                    found.push_back(child);
                else
                    next.push_back(child);
            }
        };
        if (i == 0) {
            take(context);
        } else {
            for (xmlNode* parent : current)
                take(parent);
        }
        if (last)
            return;
        current.swap(next);
        next.clear();
        if (current.empty())
            return;
    }
}

} // namespace

bool XmlNode::isElement() const
{
    return m_node != nullptr && m_node->type == XML_ELEMENT_NODE;
}

QString XmlNode::name() const
{
    if (m_node == nullptr ||
        (m_node->type != XML_ELEMENT_NODE && m_node->type != XML_ATTRIBUTE_NODE))
        return {};
    return fromXml(m_node->name);
}

QString XmlNode::text() const
{
    if (m_node == nullptr)
        return {};
    return takeXml(xmlNodeGetContent(m_node));
}

QString XmlNode::attribute(QAnyStringView name) const
{
    if (!isElement())
        return {};
    for (xmlAttr* attr = m_node->properties; attr != nullptr; attr = attr->next) {
        if (hasName(attr->name, name)) {
            QString value = takeXml(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr)));
            // An attribute that is present but empty must still differ from an absent one.
            return value.isNull() ? QStringLiteral("") : value;
        }
    }
    return {};
}

bool XmlNode::hasAttribute(QAnyStringView name) const
{
    if (!isElement())
        return false;
    for (const xmlAttr* attr = m_node->properties; attr != nullptr; attr = attr->next) {
        if (hasName(attr->name, name))
            return true;
    }
    return false;
}

std::vector<std::pair<QString, QString>> XmlNode::attributes() const
{
    std::vector<std::pair<QString, QString>> result;
    if (!isElement())
        return result;
    for (xmlAttr* attr = m_node->properties; attr != nullptr; attr = attr->next)
        result.emplace_back(fromXml(attr->name),
                            takeXml(xmlNodeGetContent(reinterpret_cast<xmlNode*>(attr))));
    return result;
}

XmlNode XmlNode::parent() const
{
    if (m_node == nullptr || m_node->parent == nullptr)
        return {};
    return XmlNode(m_node->parent);
}

std::vector<XmlNode> XmlNode::children(QAnyStringView name) const
{
    std::vector<XmlNode> result;
    if (m_node == nullptr ||
        (m_node->type != XML_ELEMENT_NODE && m_node->type != XML_DOCUMENT_NODE))
        return result;
    for (xmlNode* child = m_node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && (name.isEmpty() || hasName(child->name, name)))
            result.push_back(XmlNode(child));
    }
    return result;
}

std::vector<XmlNode> XmlNode::select(const QString& xpath) const
{
    std::vector<XmlNode> result;
    // Walked directly: evaluating a compiled expression costs far more than following a few
    // child lists, and item loaders ask dozens of such paths per item.
    if (m_node != nullptr && m_node->type != XML_ATTRIBUTE_NODE) {
        const QList<QByteArray>& steps = XPathCache::forThisThread().childNameSteps(xpath);
        if (!steps.isEmpty()) {
            thread_local std::vector<xmlNode*> found;
            found.clear();
            selectChildren(m_node, steps, found);
            result.reserve(found.size());
            for (xmlNode* node : found)
                result.push_back(XmlNode(node));
            return result;
        }
    }
    const XPathObjectPtr found = XPathCache::forThisThread().evaluate(xpath, m_node);
    if (!found || found->type != XPATH_NODESET || found->nodesetval == nullptr)
        return result;
    const xmlNodeSet& nodes = *found->nodesetval;
    result.reserve(std::size_t(nodes.nodeNr));
    for (int i = 0; i < nodes.nodeNr; ++i) {
        if (isTreeNode(nodes.nodeTab[i]))
            result.push_back(XmlNode(nodes.nodeTab[i]));
    }
    return result;
}

XmlNode XmlNode::selectLast(const QString& xpath) const
{
    const std::vector<XmlNode> nodes = select(xpath);
    return nodes.empty() ? XmlNode() : nodes.back();
}

QString XmlNode::evaluateString(const QString& xpath) const
{
    const XPathObjectPtr found = XPathCache::forThisThread().evaluate(xpath, m_node);
    if (!found)
        return {};
    return takeXml(xmlXPathCastToString(found.get()));
}

std::optional<double> XmlNode::evaluateNumber(const QString& xpath) const
{
    const XPathObjectPtr found = XPathCache::forThisThread().evaluate(xpath, m_node);
    if (!found)
        return std::nullopt;
    const double value = xmlXPathCastToNumber(found.get());
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

} // namespace cv
