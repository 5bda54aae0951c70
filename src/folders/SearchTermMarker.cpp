/*
 * Highlights a search term in an HTML page by editing its parsed tree instead of its text.
 * markSearchTerm parses the page with libxml2, finds the body, lets a Marker walk it and writes
 * the tree out again. The Marker looks for the term in the text nodes and splits a matching node
 * into the text before, a span and the text after. If the page cannot be parsed or has no body, it
 * is returned as it came.
 */
#include "folders/SearchTermMarker.h"

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>
#include <libxml/tree.h>

#include <array>
#include <memory>

namespace cv
{

namespace
{

// Parsing must not reach the network or print messages about sloppy markup, and no default doctype
// is added to a page that has none.
constexpr int kHtmlParseOptions =
    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NODEFDTD;

// Freeing the document also frees the nodes linked into its tree, so the spans and texts added
// while marking need no cleanup of their own.
struct MarkerDocDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct BufferDeleter {
    void operator()(xmlBuffer* buffer) const { xmlBufferFree(buffer); }
};

QString textOf(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

bool isNamed(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, BAD_CAST name) == 0;
}

// Text in these is not shown as such, so a span there would be visible markup or break code.
bool holdsNoShownText(const xmlNode* element)
{
    static constexpr std::array kNames = {"script", "style", "textarea", "title", "head", "select"};
    for (const char* name : kNames) {
        if (isNamed(element, name))
            return true;
    }
    return false;
}

// The element's inner markup, as the page would give it.
QString innerHtml(xmlDoc* document, xmlNode* element)
{
    const std::unique_ptr<xmlBuffer, BufferDeleter> buffer(xmlBufferCreate());
    for (xmlNode* child = element->children; child != nullptr; child = child->next)
        htmlNodeDump(buffer.get(), document, child);
    return textOf(xmlBufferContent(buffer.get()));
}

bool holdsAddress(const QString& markup)
{
    // These are searched in the serialised markup, tags and attributes included. In a paragraph
    // with text, an image and a bold word, the paragraph's own text stays unmarked, but the bold
    // element is judged by its own markup and can still be marked.
    static constexpr std::array kMarkers = {"file:///", "url(", "<img", "http://"};
    for (const char* marker : kMarkers) {
        if (markup.contains(QLatin1StringView(marker), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

xmlNode* newText(xmlDoc* document, const QString& text)
{
    // libxml2 counts bytes, not characters: "é" is one character here but two bytes in UTF-8.
    const QByteArray bytes = text.toUtf8();
    return xmlNewDocTextLen(document, reinterpret_cast<const xmlChar*>(bytes.constData()),
                            int(bytes.size()));
}

// Splits the text node around the occurrence at `at` of `length` characters.
void wrapOccurrence(xmlDoc* document, xmlNode* textNode, qsizetype at, qsizetype length)
{
    // The offsets count QString characters, so the text is cut as a QString and each piece is
    // encoded afterwards. "Big Batman book" with the term "batman" has `at` 4 and `length` 6,
    // giving "Big ", "Batman" and " book"; the page's own capitals are kept.
    const QString text = textOf(textNode->content);
    xmlNode* span = xmlNewDocNode(document, nullptr, BAD_CAST "span", nullptr);
    xmlNewProp(span, BAD_CAST "class", BAD_CAST kSearchResultClass);
    xmlAddChild(span, newText(document, text.mid(at, length)));
    xmlNode* after = newText(document, text.mid(at + length));
    const QByteArray before = text.left(at).toUtf8();
    xmlNodeSetContentLen(textNode, reinterpret_cast<const xmlChar*>(before.constData()),
                         int(before.size()));
    // The span must go in first. libxml2 merges a text node added next to another one, so adding
    // `after` directly to `textNode` would join the two pieces again.
    xmlAddNextSibling(textNode, span);
    xmlAddNextSibling(span, after);
}

// Walks the tree and marks matches in place. It borrows the document, which must outlive it.
class Marker
{
public:
    Marker(xmlDoc* document, QString term)
        : m_document(document)
        , m_term(std::move(term))
    {
    }

    // Depth first; once a text of an element is marked, its later children are not visited,
    // so each element gets at most one mark.
    void visit(xmlNode* element)
    {
        for (xmlNode* child = element->children; child != nullptr; child = child->next) {
            if (child->type == XML_TEXT_NODE) {
                // Leaving here also keeps the walk away from the new span, which is now the next
                // sibling and contains the term itself.
                if (markText(element, child))
                    return;
            } else if (child->type == XML_ELEMENT_NODE && !holdsNoShownText(child)) {
                visit(child);
            }
        }
    }

private:
    bool markText(xmlNode* parent, xmlNode* textNode)
    {
        const qsizetype at = textOf(textNode->content).indexOf(m_term, 0, Qt::CaseInsensitive);
        // The address test comes second because it serialises the whole element, which is only
        // worth doing for a text that matches.
        if (at < 0 || holdsAddress(innerHtml(m_document, parent)))
            return false;
        wrapOccurrence(m_document, textNode, at, m_term.size());
        return true;
    }

    xmlDoc* m_document;
    const QString m_term;
};

// Searches a node, its descendants and its later siblings, depth first; a null node simply gives
// null.
xmlNode* findBody(xmlNode* node)
{
    for (; node != nullptr; node = node->next) {
        if (isNamed(node, "body"))
            return node;
        if (xmlNode* found = findBody(node->children))
            return found;
    }
    return nullptr;
}

} // namespace

QByteArray markSearchTerm(QByteArrayView html, const QString& term)
{
    // An empty term would be found at position 0 of every text and produce empty spans.
    if (term.isEmpty() || html.isEmpty())
        return html.toByteArray();
    const std::unique_ptr<xmlDoc, MarkerDocDeleter> document(
        htmlReadMemory(html.data(), int(html.size()), nullptr, "UTF-8", kHtmlParseOptions));
    if (!document)
        return html.toByteArray();
    xmlNode* body = findBody(xmlDocGetRootElement(document.get()));
    if (body == nullptr)
        return html.toByteArray();
    Marker(document.get(), term).visit(body);

    xmlChar* text = nullptr;
    int length = 0;
    // Format 0 adds no indentation, which could change how the page looks. The page is written
    // anew even if nothing was marked, so its bytes may differ from the input. The buffer belongs
    // to libxml2 and is released with xmlFree after the copy.
    htmlDocDumpMemoryFormat(document.get(), &text, &length, 0);
    QByteArray result(reinterpret_cast<const char*>(text), length);
    xmlFree(text);
    return result;
}

} // namespace cv
