#include "foundation/XmlDocument.h"

#include "foundation/RegularFile.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xpath.h>

#include <algorithm>
#include <limits>

namespace cv
{

namespace
{

// XML_PARSE_NOENT (entity substitution), XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID,
// XML_PARSE_XINCLUDE and XML_PARSE_HUGE are deliberately absent.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING;

struct ParseState {
    XmlLimits limits;
    qint64 nodes = 0;
    int depth = 0;
    XmlError refusal; // a limit we stopped the parser for
    XmlError firstError;
};

struct ParserContextDeleter {
    void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

ParseState& stateOf(void* context)
{
    return *static_cast<ParseState*>(static_cast<xmlParserCtxt*>(context)->_private);
}

void refuse(void* context, XmlError::Kind kind, const QString& message)
{
    ParseState& state = stateOf(context);
    state.refusal = {kind, message};
    xmlStopParser(static_cast<xmlParserCtxt*>(context));
}

// Counts what the parser is about to build; false (and the parser stopped) past the limit.
bool admit(void* context, qint64 nodes)
{
    ParseState& state = stateOf(context);
    if (state.refusal.kind != XmlError::Kind::None)
        return false;
    state.nodes += nodes;
    if (state.nodes <= state.limits.maxNodes)
        return true;
    refuse(context, XmlError::Kind::TooManyNodes,
           QStringLiteral("The document has more than %1 nodes").arg(state.limits.maxNodes));
    return false;
}

void startElement(void* context, const xmlChar* localName, const xmlChar* prefix,
                  const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                  int attributeCount, int defaultedCount, const xmlChar** attributes)
{
    ParseState& state = stateOf(context);
    if (state.refusal.kind != XmlError::Kind::None)
        return;
    if (++state.depth > state.limits.maxDepth) {
        refuse(
            context, XmlError::Kind::TooDeep,
            QStringLiteral("Elements are nested deeper than %1 levels").arg(state.limits.maxDepth));
        return;
    }
    // An attribute value keeps each entity reference as a node of its own, so each "&" counts.
    qint64 nodes = 1 + namespaceCount + attributeCount;
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar* value = attributes[i * 5 + 3];
        const xmlChar* end = attributes[i * 5 + 4];
        nodes += std::count(value, end, xmlChar('&'));
    }
    if (admit(context, nodes))
        xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces,
                              attributeCount, defaultedCount, attributes);
}

void endElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    ParseState& state = stateOf(context);
    if (state.refusal.kind != XmlError::Kind::None)
        return;
    --state.depth;
    xmlSAX2EndElementNs(context, localName, prefix, uri);
}

// Forwards a SAX event to libxml2's tree builder once the node it makes is admitted.
template <auto Forward>
struct Counted;
template <typename... Args, void (*Forward)(void*, Args...)>
struct Counted<Forward> {
    static void event(void* context, Args... args)
    {
        if (admit(context, 1))
            Forward(context, args...);
    }
};

// Every entity is declared as an internal one with no content: nothing external can be loaded
// and no declaration can grow the text (the "billion laughs" and its kin), while references stay
// well-formed. Documents we read never rely on entities of their own.
void declareEntity(void* context, const xmlChar* name, int type, const xmlChar*, const xmlChar*,
                   xmlChar*)
{
    if (!admit(context, 1))
        return;
    const bool parameter =
        type == XML_INTERNAL_PARAMETER_ENTITY || type == XML_EXTERNAL_PARAMETER_ENTITY;
    xmlChar nothing[1] = {0};
    xmlSAX2EntityDecl(context, name,
                      parameter ? XML_INTERNAL_PARAMETER_ENTITY : XML_INTERNAL_GENERAL_ENTITY,
                      nullptr, nullptr, nothing);
}

void ignoreUnparsedEntity(void* context, const xmlChar*, const xmlChar*, const xmlChar*,
                          const xmlChar*)
{
    admit(context, 1);
}

// A reference in content would become a node that reads through to the declaration; dropping it
// leaves the text as if the entity were empty, which it is (see declareEntity).
void dropReference(void* context, const xmlChar*)
{
    admit(context, 1);
}

// Per parse, rather than libxml2's process-wide handler, so threads parsing at once keep their
// messages apart and nothing is written to stderr.
void keepError(void* context, xmlErrorPtr error)
{
    ParseState& state = stateOf(context);
    if (error == nullptr || error->level < XML_ERR_ERROR ||
        state.firstError.kind != XmlError::Kind::None)
        return;
    const QString message = QString::fromUtf8(error->message).trimmed();
    state.firstError = {XmlError::Kind::Malformed,
                        QStringLiteral("Line %1: %2").arg(error->line).arg(message)};
}

void installHandlers(xmlSAXHandler& sax)
{
    sax.startElementNs = &startElement;
    sax.endElementNs = &endElement;
    sax.comment = &Counted<&xmlSAX2Comment>::event;
    sax.processingInstruction = &Counted<&xmlSAX2ProcessingInstruction>::event;
    sax.cdataBlock = &Counted<&xmlSAX2CDataBlock>::event;
    sax.entityDecl = &declareEntity;
    sax.unparsedEntityDecl = &ignoreUnparsedEntity;
    sax.reference = &dropReference;
    sax.externalSubset = nullptr;
    sax.serror = &keepError;
}

bool isOurParser(const xmlParserCtxt* context)
{
    return context != nullptr && context->sax != nullptr &&
           context->sax->startElementNs == &startElement;
}

// The loader is process-wide in libxml2. Our parses never ask for anything, but should one do
// so it gets nothing; any other libxml2 user in the process (stylesheets) keeps local files and
// loses network access.
xmlParserInputPtr loadExternal(const char* url, const char* id, xmlParserCtxtPtr context)
{
    if (isOurParser(context))
        return nullptr;
    return xmlNoNetExternalEntityLoader(url, id, context);
}

void prepareLibxml()
{
    static const bool prepared = [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(&loadExternal);
        return true;
    }();
    Q_UNUSED(prepared);
}

XmlParseResult failure(XmlError::Kind kind, const QString& message)
{
    XmlParseResult result;
    result.error = {kind, message};
    return result;
}

XmlError::Kind errorKind(RegularFileRead::Status status)
{
    switch (status) {
    case RegularFileRead::Status::Ok:
        return XmlError::Kind::None;
    case RegularFileRead::Status::Missing:
        return XmlError::Kind::Missing;
    case RegularFileRead::Status::TooLarge:
        return XmlError::Kind::TooLarge;
    case RegularFileRead::Status::NotRegular:
    case RegularFileRead::Status::Unreadable:
        break;
    }
    return XmlError::Kind::Unreadable;
}

} // namespace

XmlParseResult XmlDocument::parse(QByteArrayView bytes, const XmlLimits& limits)
{
    const qint64 maxBytes = std::min<qint64>(limits.maxBytes, std::numeric_limits<int>::max());
    if (bytes.size() > maxBytes)
        return failure(XmlError::Kind::TooLarge,
                       QStringLiteral("The document has %1 bytes, more than the limit of %2")
                           .arg(bytes.size())
                           .arg(maxBytes));

    prepareLibxml();
    const std::unique_ptr<xmlParserCtxt, ParserContextDeleter> context(xmlNewParserCtxt());
    if (!context || context->sax == nullptr)
        return failure(XmlError::Kind::Malformed, QStringLiteral("Out of memory"));

    ParseState state;
    state.limits = limits;
    state.limits.maxDepth = std::clamp(limits.maxDepth, 1, XmlLimits::kParserMaxDepth);
    context->_private = &state;
    installHandlers(*context->sax);

    std::unique_ptr<xmlDoc, DocDeleter> doc(xmlCtxtReadMemory(
        context.get(), bytes.data(), int(bytes.size()), nullptr, nullptr, kParseOptions));
    if (state.refusal.kind != XmlError::Kind::None)
        return failure(state.refusal.kind, state.refusal.message);
    if (!doc || xmlDocGetRootElement(doc.get()) == nullptr) {
        if (state.firstError.kind != XmlError::Kind::None)
            return failure(state.firstError.kind, state.firstError.message);
        return failure(XmlError::Kind::Malformed, QStringLiteral("The document has no element"));
    }

    // Numbers the elements once, so that sorting XPath results into document order is cheap.
    xmlXPathOrderDocElems(doc.get());
    XmlParseResult result;
    result.document = XmlDocument(doc.release());
    return result;
}

XmlParseResult XmlDocument::read(const QString& path, const XmlLimits& limits)
{
    const RegularFileRead file = readRegularFile(path, limits.maxBytes);
    if (!file.ok())
        return failure(errorKind(file.status), file.message);
    XmlParseResult result = parse(file.bytes, limits);
    if (!result.ok())
        result.error.message = QStringLiteral("%1: %2").arg(path, result.error.message);
    return result;
}

XmlDocument::XmlDocument(_xmlDoc* doc)
    : m_doc(doc)
{
}

XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;

XmlDocument& XmlDocument::operator=(XmlDocument&& other) noexcept
{
    // By swapping, the old document dies with `other`, in the destructor's order.
    std::swap(m_doc, other.m_doc);
    std::swap(m_removed, other.m_removed);
    return *this;
}

XmlDocument::~XmlDocument()
{
    // Removed nodes go first: they still point into the document's dictionary of names.
    m_removed.clear();
}

void XmlDocument::DocDeleter::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

void XmlDocument::NodeDeleter::operator()(_xmlNode* node) const
{
    xmlFreeNode(node);
}

XmlNode XmlDocument::documentNode() const
{
    return XmlNode(reinterpret_cast<xmlNode*>(m_doc.get()));
}

XmlNode XmlDocument::root() const
{
    return XmlNode(xmlDocGetRootElement(m_doc.get()));
}

bool XmlDocument::remove(XmlNode element)
{
    xmlNode* node = element.m_node;
    if (node == nullptr || node->type != XML_ELEMENT_NODE || node->doc != m_doc.get())
        return false;
    if (node->parent == nullptr) // already removed
        return true;
    xmlUnlinkNode(node);
    m_removed.emplace_back(node);
    return true;
}

} // namespace cv
