#pragma once

#include "foundation/XmlDocument.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

struct _xmlDict;
struct _xmlDoc;
struct _xmlNode;

namespace cv
{

// Builds a document element by element from what a streaming reader delivers, so that a record
// cut out of a long file is read without writing it out as text and parsing it again. The tree is
// the one XmlDocument::parse makes of the same text: adjacent texts form one text node, each
// character-data block a node of its own, and the same limits on depth and nodes refuse a record
// that would cost too much. Names and texts are UTF-8 as the reader delivered them; nothing is
// decoded again. One builder is used on one thread; its documents share its dictionary of names.
class XmlTreeBuilder
{
public:
    explicit XmlTreeBuilder(const XmlLimits& limits = {});
    ~XmlTreeBuilder();
    XmlTreeBuilder(const XmlTreeBuilder&) = delete;
    XmlTreeBuilder& operator=(const XmlTreeBuilder&) = delete;

    // Opens an element as the top element or as a child of the open one.
    void startElement(QByteArrayView name);
    // Adds an attribute to the element just opened (its value already decoded).
    void addAttribute(QByteArrayView name, QByteArrayView value);
    void addText(QByteArrayView text);
    void addCData(QByteArrayView text);
    void endElement();

    bool refused() const { return m_refusal.kind != XmlError::Kind::None; }

    // The document built since the last take(), or the reason it was refused; the builder starts
    // a new one.
    XmlParseResult take();

    // The documents built from here on share a new dictionary of names. The documents taken
    // before keep the old one, which this builder no longer writes: another thread may free them
    // meanwhile (freeing a document reads its dictionary). Between documents only.
    void useNewNames();

private:
    void flushText();
    bool admit(qint64 nodes);
    void refuse(XmlError::Kind kind, const QString& message);
    void startDocument();

    XmlLimits m_limits;
    _xmlDict* m_names = nullptr;
    _xmlDoc* m_doc = nullptr;
    _xmlNode* m_open = nullptr; // the open element, null before the top element
    QByteArray m_text;          // text waiting for its node
    qint64 m_nodes = 0;
    int m_depth = 0;
    XmlError m_refusal;
};

} // namespace cv
