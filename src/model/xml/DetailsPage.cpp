/*
 * Assembles the text of an item's details page by appending to one string in document order:
 * declaration, stylesheet instruction, metadata, then the finished blocks and the item's list.
 */
#include "model/xml/DetailsPage.h"

#include "foundation/EscapedStrings.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace cv::model
{

QString DetailsPage::fileUrl(const QString& path)
{
    return u"file://"_s + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

QString DetailsPage::build(const Template& details, const QString& baseTag,
                           const QString& templateTextXML, const QString& metadataXML,
                           const QString& itemXML)
{
    QString page;
    page.reserve(2000 + itemXML.size() + templateTextXML.size() + metadataXML.size());
    page += u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"_s;
    page += u"<?xml-stylesheet type=\"text/xsl\" href=\"%1\"?>\n"_s.arg(
        fileUrl(details.folder + u'/' + details.stylesheetFile));
    page += u"<%1info>\n<metadata>\n<stylesheet>%2</stylesheet>\n"_s.arg(
        baseTag, EscapedStrings::escapedXMLString(details.cssFile));
    page += u"<baseurl>%1</baseurl>\n"_s.arg(
        EscapedStrings::escapedXMLString(fileUrl(details.folder) + u'/'));
    page += u"</metadata>\n"_s;
    // The two blocks and the item's text go in unescaped, so they must be well-formed XML already.
    page += templateTextXML;
    page += metadataXML;
    page += u"<%1list>"_s.arg(baseTag);
    page += itemXML;
    page += u"</%1list></%1info>"_s.arg(baseTag);
    return page;
}

} // namespace cv::model
