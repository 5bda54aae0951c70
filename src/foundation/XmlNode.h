#pragma once

#include <QAnyStringView>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct _xmlNode;

namespace cv
{

// A read-only view of one node of an XmlDocument: an element, an attribute, a text, or the
// document itself. It is a plain handle: copying is free, and it stays valid as long as the
// document it came from (also when the node was removed from the tree). Like the document it
// belongs to, it is used on one thread at a time.
class XmlNode
{
public:
    XmlNode() = default;

    bool isNull() const { return m_node == nullptr; }
    explicit operator bool() const { return m_node != nullptr; }
    bool isElement() const;

    // The element's or attribute's name without a namespace prefix; empty for other nodes.
    QString name() const;

    // The XPath string value, untouched: an element gives the texts of all its descendants in
    // document order, an attribute its value. Readers that store replies keep it unchanged, so
    // trimming is left to the caller. References to entities declared in a document type
    // definition contribute nothing (they are never expanded).
    QString text() const;

    // The value of the element's attribute of that name; a null QString when there is none.
    QString attribute(QAnyStringView name) const;
    bool hasAttribute(QAnyStringView name) const;
    // Every attribute as (name, value), in document order.
    std::vector<std::pair<QString, QString>> attributes() const;

    XmlNode parent() const;
    // The child elements in document order; only those of the given name when one is given.
    std::vector<XmlNode> children(QAnyStringView name = {}) const;

    // XPath 1.0 relative to this node. Each expression is compiled once per thread and kept.
    // An expression that cannot be compiled or evaluated selects nothing (empty, null, nullopt).
    std::vector<XmlNode> select(const QString& xpath) const; // in document order
    XmlNode selectLast(const QString& xpath) const;          // the last of select(), or null
    QString evaluateString(const QString& xpath) const;      // XPath string(): first node's text
    std::optional<double> evaluateNumber(const QString& xpath) const; // nullopt also for NaN

    friend bool operator==(const XmlNode&, const XmlNode&) = default;

private:
    friend class XmlDocument;
    explicit XmlNode(_xmlNode* node)
        : m_node(node)
    {
    }

    _xmlNode* m_node = nullptr;
};

} // namespace cv
