/*
 * Turns libxml2's push parsing into calls of the class's virtual methods. parseData() feeds bytes,
 * libxml2 calls the static functions in Callbacks, and these find the parser object through the
 * context and pass on elements, text and CDATA. m_error is the state that ends all this: once it
 * is set, by a libxml2 error or by stop(), the callbacks pass nothing more on and both parse
 * methods return false. An object serves one document, as nothing here resets its context.
 */
#include "exchange/HardenedPushParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>

namespace cv::exchange
{

namespace
{

// XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID, XML_PARSE_XINCLUDE
// and XML_PARSE_HUGE are deliberately absent.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

xmlParserCtxtPtr contextOf(void* context)
{
    return static_cast<xmlParserCtxtPtr>(context);
}

} // namespace

struct HardenedPushParser::Callbacks {
    // libxml2 passes its own parser context to the callbacks because the constructor gives no user
    // data; _private leads from there to the object.
    static HardenedPushParser& self(void* context)
    {
        return *static_cast<HardenedPushParser*>(contextOf(context)->_private);
    }
    static bool live(void* context) { return !self(context).failed(); }

    static void start(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*, int,
                      const xmlChar**, int attributeCount, int, const xmlChar** attributes)
    {
        if (!live(context))
            return;
        HardenedPushParser& parser = self(context);
        // A tag ends the text node before it, so the texts on either side of a child element are
        // counted apart.
        parser.m_textLength = 0;
        parser.startElementBytes(QByteArrayView(reinterpret_cast<const char*>(localName)),
                                 parser.attributeBytes(attributes, attributeCount));
    }
    static void end(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*)
    {
        if (!live(context))
            return;
        self(context).m_textLength = 0;
        if (live(context))
            self(context).endElementBytes(QByteArrayView(reinterpret_cast<const char*>(localName)));
    }
    static void text(void* context, const xmlChar* bytes, int length)
    {
        if (live(context))
            self(context).addText(length);
        // Checked again, since addText() may just have stopped the parse: the piece that crosses
        // the limit does not reach the reader.
        if (live(context))
            self(context).characters(QByteArrayView(reinterpret_cast<const char*>(bytes), length));
    }
    static void cdata(void* context, const xmlChar* bytes, int length)
    {
        if (live(context))
            self(context).addText(length);
        if (live(context))
            self(context).cdataBlock(QByteArrayView(reinterpret_cast<const char*>(bytes), length));
    }
    static void endDocument(void* context)
    {
        if (live(context))
            self(context).endDocument();
    }
    // Documents we import never need a document type; refusing it refuses every entity
    // declaration with it, internal (the "billion laughs") or external (files, addresses).
    static void internalSubset(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        self(context).stop(QStringLiteral("A document type declaration is not allowed."));
    }
    static void entityDecl(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*,
                           xmlChar*)
    {
        self(context).stop(QStringLiteral("An entity declaration is not allowed."));
    }
    static void reference(void* context, const xmlChar*)
    {
        self(context).stop(QStringLiteral("An entity reference is not allowed."));
    }
    static xmlEntityPtr getEntity(void* context, const xmlChar* name)
    {
        // The five predefined entities are decoded by libxml2 itself; anything else is refused.
        if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name))
            return predefined;
        self(context).stop(QStringLiteral("An entity reference is not allowed."));
        return nullptr;
    }
    // Keeps the first error only, as later ones often follow from it. Errors libxml2 could recover
    // from, such as an undeclared namespace prefix, fail the parse as well; warnings do not.
    static void error(void* context, xmlErrorPtr error)
    {
        if (!error || error->level < XML_ERR_ERROR)
            return;
        HardenedPushParser& parser = self(context);
        if (parser.failed())
            return;
        QString message = QString::fromUtf8(error->message ? error->message : "").trimmed();
        if (error->line > 0)
            message = QStringLiteral("line %1: %2").arg(error->line).arg(message);
        parser.m_error = message.isEmpty() ? QStringLiteral("unknown error") : message;
    }
};

HardenedPushParser::HardenedPushParser()
{
    xmlInitParser();
    xmlSAXHandler sax{};
    // Without this mark libxml2 ignores the namespace-aware element callbacks and the structured
    // error callback.
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &Callbacks::start;
    sax.endElementNs = &Callbacks::end;
    sax.characters = &Callbacks::text;
    sax.cdataBlock = &Callbacks::cdata;
    sax.endDocument = &Callbacks::endDocument;
    sax.internalSubset = &Callbacks::internalSubset;
    sax.entityDecl = &Callbacks::entityDecl;
    sax.reference = &Callbacks::reference;
    sax.getEntity = &Callbacks::getEntity;
    sax.serror = &Callbacks::error;
    // The context keeps its own copy of the handler, so the local one may go. No first chunk is
    // given, so no callback runs before _private is set.
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (!context) {
        m_error = QStringLiteral("The XML parser could not be made.");
        return;
    }
    xmlCtxtUseOptions(context, kParseOptions);
    context->_private = this;
    m_context = context;
}

HardenedPushParser::~HardenedPushParser()
{
    if (m_context)
        xmlFreeParserCtxt(contextOf(m_context));
}

// The five pointers are local name, prefix, namespace, value start and value end: attribute 2 has
// its name at 10 and its value between the pointers at 13 and 14. The value has no closing zero,
// so its length comes from those two. The result holds until the next element starts.
std::span<const HardenedPushParser::AttributeBytes>
HardenedPushParser::attributeBytes(const unsigned char** attributes, int count)
{
    m_attributes.clear();
    if (m_decodedValues.size() < std::size_t(count))
        m_decodedValues.resize(count);
    for (int i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(attributes[i * 5]);
        const auto* value = reinterpret_cast<const char*>(attributes[i * 5 + 3]);
        const auto* end = reinterpret_cast<const char*>(attributes[i * 5 + 4]);
        QByteArrayView bytes(value, end - value);
        // Without entity substitution libxml2 hands an ampersand on as the reference "&#38;" (it
        // leaves a tree builder to make it a node): the value is decoded here, once.
        if (bytes.contains('&')) {
            // One buffer per attribute, so that decoding a later value leaves the views of earlier
            // ones intact.
            QByteArray& decoded = m_decodedValues[std::size_t(i)];
            decoded = bytes.toByteArray();
            // One pass only: a value written as &amp;lt; arrives as &#38;lt; and becomes the text
            // &lt;, not an angle bracket.
            decoded.replace("&#38;", "&");
            bytes = decoded;
        }
        m_attributes.push_back({QByteArrayView(name), bytes});
    }
    return m_attributes;
}

void HardenedPushParser::startElementBytes(QByteArrayView name,
                                           std::span<const AttributeBytes> attributes)
{
    Attributes list;
    list.reserve(qsizetype(attributes.size()));
    for (const AttributeBytes& attribute : attributes)
        list.append({QString::fromUtf8(attribute.name), QString::fromUtf8(attribute.value)});
    startElement(QString::fromUtf8(name), list);
}

void HardenedPushParser::endElementBytes(QByteArrayView name)
{
    endElement(QString::fromUtf8(name));
}

// libxml2 may deliver one text in many pieces, so the lengths are summed until the next tag. A
// text of exactly the limit still passes.
void HardenedPushParser::addText(qsizetype length)
{
    m_textLength += length;
    if (m_textLength > XML_MAX_TEXT_LENGTH)
        stop(QStringLiteral("A text of more than %1 characters is not allowed.")
                 .arg(XML_MAX_TEXT_LENGTH));
}

// May be called from inside a callback. An earlier error is kept, and the message must not be
// empty, or failed() would stay false.
void HardenedPushParser::stop(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    if (m_context)
        xmlStopParser(contextOf(m_context));
}

bool HardenedPushParser::parseData(QByteArrayView chunk)
{
    if (failed() || !m_context)
        return false;
    // libxml2 takes an int length: very large chunks go in pieces.
    constexpr qsizetype kPiece = 1 << 20;
    // A chunk of 2.5 MiB goes in as 1, 1 and 0.5 MiB. A piece may end in the middle of a tag, as
    // libxml2 keeps the rest for the next one.
    for (qsizetype offset = 0; offset < chunk.size() && !failed(); offset += kPiece) {
        const QByteArrayView piece = chunk.sliced(offset, std::min(kPiece, chunk.size() - offset));
        if (xmlParseChunk(contextOf(m_context), piece.data(), int(piece.size()), 0) != 0 &&
            !failed())
            m_error = QStringLiteral("the document is not well-formed");
    }
    return !failed();
}

bool HardenedPushParser::parseEnd()
{
    if (failed() || !m_context)
        return false;
    // The closing flag makes libxml2 report elements still open, which parseData() cannot yet take
    // for an error.
    if (xmlParseChunk(contextOf(m_context), nullptr, 0, 1) != 0 && !failed())
        m_error = QStringLiteral("the document is not well-formed");
    return !failed();
}

} // namespace cv::exchange
