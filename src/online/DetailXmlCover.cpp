#include "online/DetailXmlCover.h"

#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "online/CBSearchResult.h"

#include <QStringList>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace cv::DetailXmlCover
{

namespace
{

const QStringList kItemPath{u"comicinfo"_s, u"comiclist"_s, u"comic"_s};
const QString kFrontCover = u"coverfront"_s;

// Element names from the top element down to the current one.
using Path = QStringList;

bool isItemPath(const Path& path)
{
    return path == kItemPath;
}

bool isFrontCoverPath(const Path& path)
{
    return path.size() == kItemPath.size() + 1 && path.first(kItemPath.size()) == kItemPath &&
           path.last() == kFrontCover;
}

struct Counts {
    int items = 0;
    int frontCovers = 0;
};

Counts countTargets(const QString& xml)
{
    Counts counts;
    QXmlStreamReader reader(xml);
    Path path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            path.append(reader.name().toString());
            counts.items += isItemPath(path) ? 1 : 0;
            counts.frontCovers += isFrontCoverPath(path) ? 1 : 0;
        } else if (reader.isEndElement()) {
            path.removeLast();
        }
    }
    return counts;
}

// Copies the document token by token, changing only the front cover: the text of the last
// front-cover element, or a new one at the head of the last item element when there is none.
QString rewrite(const QString& xml, const Counts& counts, const QString& address)
{
    QString out;
    QXmlStreamReader reader(xml);
    QXmlStreamWriter writer(&out);
    Path path;
    int items = 0;
    int frontCovers = 0;
    bool replacing = false;
    int nestedInReplaced = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (replacing) {
            // The old content of the replaced element is dropped, whatever it holds.
            if (reader.isStartElement()) {
                ++nestedInReplaced;
                continue;
            }
            if (!reader.isEndElement())
                continue;
            if (nestedInReplaced > 0) {
                --nestedInReplaced;
                continue;
            }
            replacing = false;
        }
        if (reader.isStartElement()) {
            path.append(reader.name().toString());
            writer.writeCurrentToken(reader);
            if (isItemPath(path) && ++items == counts.items && counts.frontCovers == 0)
                writer.writeTextElement(kFrontCover, address);
            if (isFrontCoverPath(path) && ++frontCovers == counts.frontCovers) {
                writer.writeCharacters(address);
                replacing = true;
            }
            continue;
        }
        if (reader.isEndElement())
            path.removeLast();
        if (reader.tokenType() == QXmlStreamReader::DTD)
            continue;
        writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QString() : out;
}

} // namespace

QString withNewFrontCover(const QString& detailXML, const QString& filePath)
{
    // The hardened reader decides first whether the reply is a document we read at all.
    if (!XmlDocument::parse(detailXML.toUtf8()).ok())
        return {};
    const Counts counts = countTargets(detailXML);
    if (counts.items == 0)
        return {};
    const QString address =
        u"file://"_s + QString::fromLatin1(QUrl::toPercentEncoding(filePath, "/"));
    return rewrite(detailXML, counts, address);
}

void setNewFrontCover(CBSearchResult& result, const QString& filePath)
{
    const QString rewritten = withNewFrontCover(result.detailXML(), filePath);
    if (!rewritten.isNull())
        result.setDetailXML(rewritten);
}

} // namespace cv::DetailXmlCover
