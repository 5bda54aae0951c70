/*
 * Turns the XML reply of an image search into picture records, one for each image element found
 * under the root.
 */
#include "online/CBSearchResultImage.h"

#include "foundation/XmlDocument.h"

#include <QDebug>

namespace cv
{

namespace
{

// The text of the last node at a child path, as the reply lists it.
QString lastText(const XmlNode& node, const QString& path)
{
    // A missing child gives an empty string, so an incomplete entry still yields a record with
    // blank fields.
    const XmlNode child = node.selectLast(path);
    return child ? child.text() : QString();
}

} // namespace

QList<CBSearchResultImage> CBSearchResultImage::searchResultsFromXML(const QString& xml)
{
    XmlParseResult parsed = XmlDocument::parse(xml.toUtf8());
    if (!parsed.ok()) {
        // At most the first 2000 characters of the reply go to the log.
        qWarning().noquote() << QStringLiteral("Error parsing XML: %1").arg(xml.left(2000));
        return {};
    }
    QList<CBSearchResultImage> results;
    for (const XmlNode& node : parsed.document->root().select(QStringLiteral("images/image"))) {
        CBSearchResultImage result;
        result.setDescription(lastText(node, QStringLiteral("description")));
        result.setThumbURL(lastText(node, QStringLiteral("thumb")));
        result.setFullURL(lastText(node, QStringLiteral("url")));
        // Text that is no whole number counts as 0: " 640 " gives 640, but "640px" or a missing
        // width gives 0.
        result.setWidth(lastText(node, QStringLiteral("width")).trimmed().toInt());
        result.setHeight(lastText(node, QStringLiteral("height")).trimmed().toInt());
        results.append(result);
    }
    return results;
}

} // namespace cv
