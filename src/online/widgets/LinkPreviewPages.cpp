/*
 * Builds the pages of the two link previews as bytes, without showing them. The stored item and a
 * details reply each become XML that names the template's stylesheet, through the shared
 * writeHead(), and the caller renders that XML. A match without details gets finished HTML
 * instead, from placeholderHtml(). An empty byte array means there was nothing to build a page
 * from.
 */
#include "online/widgets/LinkPreviewPages.h"

#include "document/SearchQueue.h"
#include "folders/CBTemplateItem.h"
#include "folders/CBTemplateSubItem.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "model/entities/CBComic.h"
#include "online/CBSearchResult.h"
#include "online/CBSearchResultComic.h"

#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace cv::LinkPreviewPages
{

namespace
{

QString stylesheetPath(const CBTemplateSubItem& variant)
{
    const CBTemplateItem* parent = variant.parent();
    // A variant without a parent template has no folder, so the path stays empty.
    return parent ? parent->basePath() + u'/' + parent->xslFile() : QString();
}

QString basePath(const CBTemplateSubItem& variant)
{
    return variant.parent() ? variant.parent()->basePath() : QString();
}

// The document head every page shares: the stylesheet instruction and the template's metadata.
void writeHead(QXmlStreamWriter& xml, const CBTemplateSubItem& variant)
{
    xml.writeStartDocument();
    // The path goes in as a fully encoded file URL, so a space in a folder name becomes %20 inside
    // the href.
    xml.writeProcessingInstruction(
        u"xml-stylesheet"_s,
        u"type=\"text/xsl\" href=\"%1\""_s.arg(
            QUrl::fromLocalFile(stylesheetPath(variant)).toString(QUrl::FullyEncoded)));
    // This element is left open on purpose: the page's own content goes inside it, and the caller
    // must write its end tag.
    xml.writeStartElement(u"comicinfo"_s);
    xml.writeStartElement(u"metadata"_s);
    xml.writeTextElement(u"stylesheet"_s, variant.cssFile());
    // The trailing slash marks the address as a folder; without it, resolving a relative address
    // against it would replace the last folder name.
    xml.writeTextElement(u"baseurl"_s, QUrl::fromLocalFile(basePath(variant) + u'/').toString());
    xml.writeEndElement();
}

// Copies an element of a reply: elements with their attributes, leaves with their text.
void writeElement(QXmlStreamWriter& xml, const XmlNode& node)
{
    xml.writeStartElement(node.name());
    for (const auto& [name, value] : node.attributes())
        xml.writeAttribute(name, value);
    const std::vector<XmlNode> children = node.children();
    // Text is taken only from elements without child elements, so the white space that indents a
    // nested reply is not copied.
    if (children.empty())
        xml.writeCharacters(node.text());
    for (const XmlNode& child : children)
        writeElement(xml, child);
    xml.writeEndElement();
}

// The comic element, with the preview art standing in for a missing front cover.
void writeComic(QXmlStreamWriter& xml, const XmlNode& comic)
{
    xml.writeStartElement(comic.name());
    const bool hasFront = !comic.selectLast(u"coverfront"_s).isNull();
    const QString art = comic.evaluateString(u"previewart"_s);
    if (!hasFront && !art.isEmpty())
        xml.writeTextElement(u"coverfront"_s, art);
    for (const XmlNode& child : comic.children())
        writeElement(xml, child);
    xml.writeEndElement();
}

} // namespace

QString detailXMLOf(const CBSearchResult& result)
{
    // The result's own reply wins; otherwise the first child that has one supplies it, which need
    // not be the first child.
    if (!result.detailXML().isEmpty())
        return result.detailXML();
    for (const auto& child : result.children())
        if (!child->detailXML().isEmpty())
            return child->detailXML();
    return {};
}

QByteArray resultPageXml(const QString& detailXML, const CBTemplateSubItem& variant)
{
    XmlParseResult parsed = XmlDocument::parse(detailXML.toUtf8());
    if (!parsed.ok())
        return {};
    const XmlNode root = parsed.document->root();
    // The list sits one level deeper when the reply is wrapped in queryresults, so the path
    // depends on that tag being in the text.
    const QString listPath =
        detailXML.contains(u"<queryresults>"_s) ? u"comicinfo/comiclist"_s : u"comiclist"_s;
    const XmlNode list = root.selectLast(listPath);
    if (!list)
        return {};
    QByteArray page;
    QXmlStreamWriter xml(&page);
    writeHead(xml, variant);
    xml.writeStartElement(list.name());
    for (const XmlNode& comic : list.children())
        writeComic(xml, comic);
    // Two elements are open here: the list, and the comicinfo that writeHead() began.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return page;
}

QByteArray placeholderHtml(const CBSearchResult* result, const CBTemplateSubItem& variant)
{
    QString html = u"<html>\n<head>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">\n"
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
                   "</head>\n<body>\n"_s.arg(variant.cssFile().toHtmlEscaped());
    const auto* comic = dynamic_cast<const CBSearchResultComic*>(result);
    // The cast also gives null for a null result, so no selection yields a page with an empty
    // body. The link is offered only for a match that has no children yet and whose check box is
    // not hidden.
    if (comic && comic->children().empty() && !comic->shouldHideCheckBox()) {
        // Both values go into one arg() call, which replaces in a single pass; with chained calls
        // a "%2" inside the first value would be replaced as well.
        html +=
            u"<div style=\"font-size:100%;\">\nClick this link to download and preview the "
            "selected result:<br><br><a href=\"%1\">%2</a><br><br>(or double-click the "
            "result in the panel on the left)\n</div>\n"_s.arg(
                QString::fromLatin1(kViewLocalLink), comic->previewDescription().toHtmlEscaped());
    }
    html += u"</body>\n</html>\n"_s;
    return html.toUtf8();
}

QByteArray localPageXml(const document::QueuedSearch& target, const CBTemplateSubItem& variant)
{
    const auto* comic = dynamic_cast<const model::CBComic*>(target.item);
    if (!comic)
        return {};
    QByteArray page;
    QXmlStreamWriter xml(&page);
    writeHead(xml, variant);
    xml.writeStartElement(u"comiclist"_s);
    xml.writeStartElement(u"comic"_s);
    xml.writeTextElement(u"fulltitle"_s, comic->fullTitleString());
    const QString cover = comic->frontCoverImageLocation();
    // The cover is named only when its file exists at this moment, so the page holds no reference
    // to a missing picture.
    if (!cover.isEmpty() && QFileInfo(cover).isFile())
        xml.writeTextElement(u"coverfront"_s, QUrl::fromLocalFile(cover).toString());
    xml.writeStartElement(u"publisher"_s);
    xml.writeTextElement(u"displayname"_s, comic->valueForKey(u"publisherString").toString());
    xml.writeEndElement();
    xml.writeStartElement(u"publicationdate"_s);
    xml.writeTextElement(u"date"_s, comic->publicationDateString().toString());
    xml.writeEndElement();
    // Closes the comic, then comiclist, then the comicinfo that writeHead() began.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return page;
}

} // namespace cv::LinkPreviewPages
