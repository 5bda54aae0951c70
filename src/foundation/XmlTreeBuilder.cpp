#include "foundation/XmlTreeBuilder.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <algorithm>

namespace cv
{

namespace
{

const xmlChar* bytesOf(QByteArrayView text)
{
    return reinterpret_cast<const xmlChar*>(text.data());
}

} // namespace

XmlTreeBuilder::XmlTreeBuilder(const XmlLimits& limits)
    : m_limits(limits)
    , m_names(xmlDictCreate())
{
    xmlInitParser();
    m_limits.maxDepth = std::clamp(limits.maxDepth, 1, XmlLimits::kParserMaxDepth);
}

XmlTreeBuilder::~XmlTreeBuilder()
{
    xmlFreeDoc(m_doc);
    xmlDictFree(m_names);
}

void XmlTreeBuilder::startDocument()
{
    m_doc = xmlNewDoc(BAD_CAST "1.0");
    // Names are looked up once for all the documents of this builder; each document holds the
    // dictionary until it is freed.
    if (m_doc && m_names) {
        m_doc->dict = m_names;
        xmlDictReference(m_names);
    }
}

bool XmlTreeBuilder::admit(qint64 nodes)
{
    if (refused())
        return false;
    if (!m_doc)
        startDocument();
    if (!m_doc) {
        refuse(XmlError::Kind::Malformed, QStringLiteral("Out of memory"));
        return false;
    }
    m_nodes += nodes;
    if (m_nodes <= m_limits.maxNodes)
        return true;
    refuse(XmlError::Kind::TooManyNodes,
           QStringLiteral("The document has more than %1 nodes").arg(m_limits.maxNodes));
    return false;
}

void XmlTreeBuilder::refuse(XmlError::Kind kind, const QString& message)
{
    m_refusal = {kind, message};
    // What was built is of no use any more; its memory goes now rather than at take().
    xmlFreeDoc(m_doc);
    m_doc = nullptr;
    m_open = nullptr;
    m_text.clear();
}

void XmlTreeBuilder::flushText()
{
    if (m_text.isEmpty())
        return;
    if (m_open) {
        xmlNodePtr text = xmlNewDocTextLen(m_doc, bytesOf(m_text), int(m_text.size()));
        if (text && !xmlAddChild(m_open, text))
            xmlFreeNode(text);
    }
    m_text.clear();
}

void XmlTreeBuilder::startElement(QByteArrayView name)
{
    ++m_depth;
    if (refused())
        return;
    flushText();
    if (m_depth > m_limits.maxDepth) {
        refuse(XmlError::Kind::TooDeep,
               QStringLiteral("Elements are nested deeper than %1 levels").arg(m_limits.maxDepth));
        return;
    }
    if (!admit(1))
        return;
    const xmlChar* interned = xmlDictLookup(m_doc->dict, bytesOf(name), int(name.size()));
    xmlNodePtr element =
        interned ? xmlNewDocNodeEatName(m_doc, nullptr, const_cast<xmlChar*>(interned), nullptr)
                 : nullptr;
    xmlNodePtr parent = m_open ? m_open : reinterpret_cast<xmlNodePtr>(m_doc);
    if (!element || !xmlAddChild(parent, element)) {
        xmlFreeNode(element);
        refuse(XmlError::Kind::Malformed, QStringLiteral("Out of memory"));
        return;
    }
    m_open = element;
}

void XmlTreeBuilder::addAttribute(QByteArrayView name, QByteArrayView value)
{
    // An attribute value keeps each entity reference as a node of its own when parsed, so each
    // "&" counts as XmlDocument::parse counts it.
    if (!m_open || !admit(1 + std::count(value.begin(), value.end(), '&')))
        return;
    const xmlChar* interned = xmlDictLookup(m_doc->dict, bytesOf(name), int(name.size()));
    xmlAttrPtr attribute = interned ? xmlNewProp(m_open, interned, nullptr) : nullptr;
    if (!attribute) {
        refuse(XmlError::Kind::Malformed, QStringLiteral("Out of memory"));
        return;
    }
    // The value as one text node, as the parser stores it; taken as it is, never decoded again.
    xmlNodePtr text = xmlNewDocTextLen(m_doc, bytesOf(value), int(value.size()));
    if (!text) {
        refuse(XmlError::Kind::Malformed, QStringLiteral("Out of memory"));
        return;
    }
    text->parent = reinterpret_cast<xmlNodePtr>(attribute);
    attribute->children = attribute->last = text;
}

void XmlTreeBuilder::addText(QByteArrayView text)
{
    if (!refused() && m_open)
        m_text.append(text.data(), text.size());
}

void XmlTreeBuilder::addCData(QByteArrayView text)
{
    if (!m_open || !admit(1))
        return;
    flushText();
    xmlNodePtr block = xmlNewCDataBlock(m_doc, bytesOf(text), int(text.size()));
    if (!block || !xmlAddChild(m_open, block)) {
        xmlFreeNode(block);
        refuse(XmlError::Kind::Malformed, QStringLiteral("Out of memory"));
    }
}

void XmlTreeBuilder::endElement()
{
    if (m_depth > 0)
        --m_depth;
    if (refused() || !m_open)
        return;
    flushText();
    xmlNodePtr parent = m_open->parent;
    m_open = parent && parent->type == XML_ELEMENT_NODE ? parent : nullptr;
}

void XmlTreeBuilder::useNewNames()
{
    if (m_doc)
        return;
    // The documents holding the old dictionary keep it alive until the last of them goes.
    xmlDictFree(m_names);
    m_names = xmlDictCreate();
}

XmlParseResult XmlTreeBuilder::take()
{
    flushText();
    XmlParseResult result;
    if (refused())
        result.error = m_refusal;
    else if (!m_doc || !xmlDocGetRootElement(m_doc))
        result.error = {XmlError::Kind::Malformed, QStringLiteral("The document has no element")};
    if (result.error.kind == XmlError::Kind::None) {
        // Numbers the elements once, as a parsed document's are.
        xmlXPathOrderDocElems(m_doc);
        result.document = XmlDocument(m_doc);
    } else {
        xmlFreeDoc(m_doc);
    }
    m_doc = nullptr;
    m_open = nullptr;
    m_text.clear();
    m_nodes = 0;
    m_depth = 0;
    m_refusal = {};
    return result;
}

} // namespace cv
