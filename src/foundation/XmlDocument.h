#pragma once

#include "foundation/XmlNode.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct _xmlDoc;

namespace cv
{

// What one document may cost before it is refused. The defaults fit every reply, item file and
// table we read with a wide margin.
struct XmlLimits {
    qint64 maxBytes = 64 * 1024 * 1024;
    // libxml2 refuses deeper documents by itself unless XML_PARSE_HUGE is given, which we never do.
    static constexpr int kParserMaxDepth = 256;
    // Levels of nested elements; at most what libxml2 itself allows.
    int maxDepth = kParserMaxDepth;
    // Elements, attributes, comments, processing instructions, character-data sections and
    // entity references and declarations together. Each costs one tree node of ~100 bytes, so
    // this bounds the memory a small but dense document can take.
    qint64 maxNodes = 2'000'000;
};

struct XmlError {
    enum class Kind {
        None,
        Missing,      // no file at the path
        Unreadable,   // not a regular file, or it could not be read
        TooLarge,     // more bytes than XmlLimits::maxBytes
        TooDeep,      // elements nested deeper than XmlLimits::maxDepth
        TooManyNodes, // more than XmlLimits::maxNodes
        Malformed,    // not well-formed XML
    };

    Kind kind = Kind::None;
    QString message; // for the log: the parser's first error with its line, or the file's trouble
};

struct XmlParseResult;

// An XML document parsed for reading, from the network or from files we did not write.
// The parser never loads a DTD or any external resource, never touches the network, and never
// expands entities: references to entities a document type definition declares are dropped.
// Documents are read on one thread each; any number of threads may parse at once.
class XmlDocument
{
public:
    static XmlParseResult parse(QByteArrayView bytes, const XmlLimits& limits = {});
    // Reads a regular file only, refusing it by its size before reading.
    static XmlParseResult read(const QString& path, const XmlLimits& limits = {});

    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // The document node, from which absolute-looking paths such as "comicinfo/comiclist/comic"
    // are evaluated.
    XmlNode documentNode() const;
    // The top element.
    XmlNode root() const;

    // The parsed tree itself, for a libxml2 consumer such as the stylesheet processor. It stays
    // owned by this document, which must outlive every use of it.
    _xmlDoc* libxmlTree() const { return m_doc.get(); }

    // Takes an element of this document out of the tree, so that later queries no longer see it
    // (a reader drops parts of a reply the user's settings exclude). Handles to it stay valid
    // until the document is destroyed. False for a null node, a non-element or another
    // document's node.
    bool remove(XmlNode element);

private:
    friend class XmlTreeBuilder;

    struct DocDeleter {
        void operator()(_xmlDoc* doc) const;
    };
    struct NodeDeleter {
        void operator()(_xmlNode* node) const;
    };

    explicit XmlDocument(_xmlDoc* doc);

    std::unique_ptr<_xmlDoc, DocDeleter> m_doc;
    std::vector<std::unique_ptr<_xmlNode, NodeDeleter>> m_removed;
};

// A parsed document, or the reason there is none.
struct XmlParseResult {
    std::optional<XmlDocument> document;
    XmlError error;

    bool ok() const { return document.has_value(); }
};

} // namespace cv
