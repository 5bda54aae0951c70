/*
 * Builds the pages shown for a result row and decides what a click on a link in them does. The two
 * halves are tied together by made-up addresses: fetchOfferPage() writes a link to the host
 * viewlocal.html, and linkAction() turns exactly that address into FetchDetails. The functions
 * keep no state, and both page builders return UTF-8 bytes.
 */
#include "online/ResultPreview.h"

#include "foundation/XmlDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::ResultPreview
{

namespace
{

// The text of the last "<tag>...</tag>" element of a document that parsed; list elements of the
// details replies are not nested in themselves.
QString lastElementText(const QString& xml, const QString& tag)
{
    // The opening tag is searched without its ">", so an element with attributes is found too. The
    // returned text includes both tags.
    const qsizetype begin = xml.lastIndexOf(u"<"_s + tag);
    const QString close = u"</"_s + tag + u">"_s;
    const qsizetype end = xml.indexOf(close, begin);
    if (begin < 0 || end < 0)
        return {};
    return xml.mid(begin, end + close.size() - begin);
}

} // namespace

QByteArray detailsPage(const QString& detailXML, const QString& previewArt, const Template& style,
                       const QString& baseTag, const QString& labelsXML)
{
    // Parsing serves only to reject malformed text; the item is then cut from the string itself,
    // which lastElementText() can do simply because the document is known to be well formed.
    const XmlParseResult parsed = XmlDocument::parse(detailXML.toUtf8());
    if (!parsed.document)
        return {};
    QString item = lastElementText(detailXML, baseTag + u"list"_s);
    if (!item.isEmpty() && !item.contains(u"<coverfront>"_s) && !previewArt.isEmpty()) {
        // The art is reply text: escaped, it stays the element's text whatever it holds.
        const QString cover = u"<coverfront>%1</coverfront>"_s.arg(previewArt.toHtmlEscaped());
        // Each "<format>" in the item gets the cover before it; an item without that element stays
        // as it is.
        item.replace(u"<format>"_s, cover + u"<format>"_s);
    }
    QString page = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s;
    // One arg() call fills both places at once. With two chained calls, a "%2" inside the folder
    // path would be replaced as well.
    page += u"<?xml-stylesheet type=\"text/xsl\" href=\"file://%1/%2\"?>\n"_s.arg(style.basePath,
                                                                                  style.xslFile);
    // The root element is named after the base tag: "comic" opens comicinfo here, and the last
    // line of the page must close the same name.
    page += u"<%1info>\n<metadata>\n<stylesheet>%2</stylesheet>\n"_s.arg(
        baseTag, style.cssFile.toHtmlEscaped());
    page += u"<baseurl>file://%1/</baseurl>\n"_s.arg(style.basePath.toHtmlEscaped());
    page += u"</metadata>\n"_s;
    // The labels and the item go in as markup, not as text, and the finished page is not parsed
    // again here, so the labels must be well formed already.
    page += labelsXML;
    page += item;
    page += u"</%1info>"_s.arg(baseTag);
    return page.toUtf8();
}

QByteArray fetchOfferPage(const QString& description, bool canFetch, const QString& cssFile)
{
    QString page = u"<html>\n<HEAD>\n"_s;
    if (!cssFile.isEmpty())
        page += u"<LINK REL=\"StyleSheet\" TYPE=\"text/css\" HREF=\"%1\"></LINK>\n"_s.arg(
            cssFile.toHtmlEscaped());
    page += u"<META http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"/>\n"_s;
    page += u"</HEAD>\n<BODY>\n"_s;
    // When nothing can be fetched the page is still a complete document, with its style sheet and
    // an empty body.
    if (canFetch) {
        page += u"<div style=\"font-size:10pt; padding:20px;\">\n"_s;
        // The description comes from the reply: shown as text, never as markup.
        page += u"Click this link to download and preview the selected result:<br><br>"
                "<a href=\"http://viewlocal.html\">%1</a><br><br>(or double-click the result in "
                "the panel on the left)\n"_s.arg(description.toHtmlEscaped());
        page += u"</div>\n"_s;
    }
    page += u"</BODY>\n</html>\n"_s;
    return page.toUtf8();
}

bool mayOpenExternally(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return address.isValid() &&
           (scheme == u"http"_s || scheme == u"https"_s || scheme == u"mailto"_s);
}

LinkAction linkAction(const QUrl& link, const QUrl& image, bool downloadRunning)
{
    const QString text = link.toString();
    // Links to local files count as cover downloads only around an image and while no other
    // download runs. During a download such a link falls through to the last line, where its file
    // scheme is refused and the click is ignored.
    if (!image.isEmpty() && link.isLocalFile() && !downloadRunning) {
        if (text == u"file:///front.html"_s)
            return LinkAction::DownloadFrontCover;
        if (text == u"file:///back.html"_s)
            return LinkAction::DownloadBackCover;
        return LinkAction::DownloadCover;
    }
    // These made-up hosts must be tested before the last line: they are valid http addresses, and
    // mayOpenExternally() would send them to the browser. Each is compared with and without the
    // slash that may end the address.
    if (text == u"http://searchcover.html/"_s || text == u"http://searchcover.html"_s)
        return LinkAction::SearchCover;
    if (text == u"http://viewlocal.html/"_s || text == u"http://viewlocal.html"_s)
        return LinkAction::FetchDetails;
    if (!image.isEmpty() && (text == u"http://front.html/"_s || text == u"http://front.html"_s))
        return LinkAction::ShowImage;
    // "local_" addresses name files of an item; a preview row has none to open.
    if (link.host().startsWith(u"local_"_s, Qt::CaseInsensitive))
        return LinkAction::Ignore;
    return mayOpenExternally(link) ? LinkAction::OpenExternally : LinkAction::Ignore;
}

QString coverDestination(const QString& previewFolder, const QString& suggestedName)
{
    // Only a short alphanumeric extension of the server's name is kept; the rest is ours.
    QString suffix = QFileInfo(suggestedName).suffix().toLower();
    const bool harmless = suffix.size() <= 5 && !suffix.isEmpty() &&
                          std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
                              // isLetterOrNumber() accepts letters of every script, so the second
                              // test narrows it to ASCII.
                              return c.isLetterOrNumber() && c.unicode() < 128;
                          });
    // "cover.JPG" keeps "jpg", while "cover.jpeg2000" has eight characters and, like a name
    // without an extension, gets "img".
    if (!harmless)
        suffix = u"img"_s;
    const QString name =
        u"preview-%1.%2"_s.arg(QUuid::createUuid().toString(QUuid::WithoutBraces), suffix);
    return QDir(previewFolder).filePath(name);
}

} // namespace cv::ResultPreview
