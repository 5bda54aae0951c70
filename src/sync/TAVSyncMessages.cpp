/*
 * Builds the XML requests of the sync exchange and reads its replies, holding no state of its own.
 * Every request starts with xmlWithMetaAction(), which leaves the data element open, then adds its
 * own elements and ends with closeXMLTags(). Reading is lenient: text that does not parse and
 * elements that are absent give empty strings, zeros or null dates, and parseResponse() is what
 * turns an unreadable reply into an error. Chunk records are cut from the raw text, so each keeps
 * its XML as received.
 */
#include "sync/TAVSyncMessages.h"

#include "foundation/EscapedStrings.h"
#include "foundation/MD5.h"
#include "foundation/Scrambler.h"
#include "foundation/XmlDocument.h"

#include <QFileInfo>
#include <QTimeZone>

#include <algorithm>
#include <climits>

namespace cv::sync
{

using namespace Qt::StringLiterals;

namespace
{

// The first child element of that name, or a null node.
XmlNode child(const XmlNode& parent, QAnyStringView name)
{
    // A null parent gives a null child, so lookups can be chained without checks in between, as
    // for the user id in syncStateDataWithXML().
    if (parent.isNull())
        return {};
    const std::vector<XmlNode> found = parent.children(name);
    return found.empty() ? XmlNode() : found.front();
}

// An absent element and an empty one both give empty text; a caller that must tell them apart uses
// child() itself, as parseMeta() does for the chunk's high number.
QString childText(const XmlNode& parent, QAnyStringView name)
{
    const XmlNode node = child(parent, name);
    return node.isNull() ? QString() : node.text();
}

int childInteger(const XmlNode& parent, QAnyStringView name)
{
    return TAVSyncMessages::integerValue(childText(parent, name));
}

// Gives nothing for empty text as well as for malformed XML, so callers have one case to handle.
std::optional<XmlDocument> parsed(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    XmlParseResult result = XmlDocument::parse(text.toUtf8());
    if (!result.ok())
        return std::nullopt;
    return std::move(*result.document);
}

} // namespace

// Only the user name is escaped here. The action and the version go in as they are and must
// already be valid XML text.
QString TAVSyncMessages::xmlWithMetaAction(const QString& action,
                                           const TAVSyncParameters& parameters)
{
    QString xml;
    xml += u"<?xml version=\"1.0\" encoding=\"utf-8\" ?>"_s;
    xml += u"<pelmora><meta>"_s;
    xml += u"<action>"_s + action + u"</action>"_s;
    xml += u"<appversion>"_s + parameters.appVersion + u"</appversion>"_s;
    xml += u"<datasetversion>%1</datasetversion>"_s.arg(parameters.dataSetVersion);
    xml += u"<os>osx</os>"_s;
    xml += u"<user><name>"_s + escapeXML(parameters.username) + u"</name>"_s;
    // An absent password is sent as the digest of the empty text: the server then refuses the
    // request and says why.
    xml += u"<password>"_s + MD5DigestHex(parameters.password.toUtf8()) + u"</password>"_s;
    xml += u"</user></meta><data>"_s;
    return xml;
}

void TAVSyncMessages::closeXMLTags(QString& xml)
{
    xml += u"</data></pelmora>"_s;
}

QString TAVSyncMessages::escapeXML(const QString& text)
{
    return EscapedStrings::escapedXMLString(text);
}

QString TAVSyncMessages::mangleString(const QString& text)
{
    return mangledString(text);
}

QString TAVSyncMessages::unMangleString(const QString& text)
{
    return unmangledString(text);
}

QString TAVSyncMessages::getSyncStateRequest(const TAVSyncParameters& parameters)
{
    QString xml = xmlWithMetaAction(u"getsyncstate"_s, parameters);
    xml += u"<afterusn>%1</afterusn>"_s.arg(parameters.lastUpdateCount);
    closeXMLTags(xml);
    return xml;
}

// The starting number is an argument rather than parameters.lastUpdateCount, so successive calls
// can move it forward chunk by chunk.
QString TAVSyncMessages::getSyncChunkRequest(const TAVSyncParameters& parameters, int afterUSN,
                                             int maxItems)
{
    QString xml = xmlWithMetaAction(u"getsyncchunk"_s, parameters);
    xml += u"<afterusn>%1</afterusn><max>%2</max>"_s.arg(afterUSN).arg(maxItems);
    closeXMLTags(xml);
    return xml;
}

QString TAVSyncMessages::updateRequest(const TAVSyncParameters& parameters, const QString& record)
{
    const QString& info = parameters.xmlInfoTagName;
    const QString& list = parameters.xmlListTagName;
    QString xml = xmlWithMetaAction(u"update"_s, parameters);
    xml += u"<updates><%1><%2>"_s.arg(info, list);
    // The record is ready-made XML and goes in unescaped. It is appended rather than passed
    // through arg(), so a "%1" in a comic's text stays as it is.
    xml += record;
    // Closing tags come in reverse order, list before info, hence the swapped arguments.
    xml += u"</%1></%2></updates>"_s.arg(list, info);
    closeXMLTags(xml);
    return xml;
}

QString TAVSyncMessages::uploadCoverRequest(const TAVSyncParameters& parameters,
                                            const QString& hash)
{
    const QString& tag = parameters.xmlTagName;
    const QString& info = parameters.xmlInfoTagName;
    const QString& list = parameters.xmlListTagName;
    QString xml = xmlWithMetaAction(u"uploadcover"_s, parameters);
    xml += u"<%1><%2><%3>"_s.arg(info, list, tag);
    xml += u"<hash>"_s + hash + u"</hash>"_s;
    // Item, list, info: the opening order reversed.
    xml += u"</%1></%2></%3>"_s.arg(tag, list, info);
    closeXMLTags(xml);
    return xml;
}

QString TAVSyncMessages::deleteRequest(const TAVSyncParameters& parameters,
                                       const QStringList& hashes)
{
    const QString& tag = parameters.xmlTagName;
    const QString& info = parameters.xmlInfoTagName;
    const QString& list = parameters.xmlListTagName;
    QString xml = xmlWithMetaAction(u"delete"_s, parameters);
    xml += u"<deletes><%1><%2>"_s.arg(info, list);
    // The pattern uses %1 twice, so one argument names both the opening and the closing tag. With
    // no hashes the request is still well formed, with an empty list.
    for (const QString& hash : hashes)
        xml += u"<%1><hash>%2</hash></%1>"_s.arg(tag, hash);
    xml += u"</%1></%2></deletes>"_s.arg(list, info);
    closeXMLTags(xml);
    return xml;
}

// The whole text must match the pattern: "2024-03-05 14:07:09" is read, while "2024-03-05" alone
// gives a null date.
QDateTime TAVSyncMessages::formatServerDate(const QString& text)
{
    QDateTime date = QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!date.isValid())
        return {};
    return date;
}

// Five items with a maxSize of 2 start blocks at 0, 2 and 4, giving sizes 2, 2 and 1; mid()
// shortens the last one. Order is kept, and an empty list gives no blocks rather than one empty
// block.
std::vector<QStringList> TAVSyncMessages::splitArray(const QStringList& items, int maxSize)
{
    std::vector<QStringList> blocks;
    if (items.isEmpty())
        return blocks;
    // A size of 0, which is what childInteger() makes of an absent element, would keep the loop
    // below from advancing; everything goes into one block instead.
    if (maxSize < 1) {
        blocks.push_back(items);
        return blocks;
    }
    for (qsizetype start = 0; start < items.size(); start += maxSize)
        blocks.push_back(items.mid(start, maxSize));
    return blocks;
}

// Reads the leading number and ignores what follows: " 12abc" gives 12, "-7" gives -7, and "abc"
// or a lone sign gives 0. "3000000000" is clamped to 2147483647, but a number too long even for 64
// bits fails to convert and gives 0.
int TAVSyncMessages::integerValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed[end] == u'-' || trimmed[end] == u'+'))
        ++end;
    // isDigit() also accepts digits of other scripts, so the bound keeps the scan to ASCII.
    while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128)
        ++end;
    bool ok = false;
    const qlonglong value = trimmed.left(end).toLongLong(&ok);
    if (!ok)
        return 0;
    return int(std::clamp<qlonglong>(value, INT_MIN, INT_MAX));
}

TAVSyncResponse TAVSyncMessages::parseResponse(const QString& reply)
{
    const std::optional<XmlDocument> document = parsed(reply);
    const XmlNode response = document ? child(document->root(), "response") : XmlNode();
    // An empty reply, broken XML and a document without a response element all end here as an
    // error with code 1, so callers need no separate parse check.
    if (response.isNull())
        return {true, 1, u"Invalid XML received"_s};
    // A response that lacks the iserror element reads as 0 and therefore as success.
    return {childInteger(response, "iserror") != 0, childInteger(response, "code"),
            childText(response, "message")};
}

TAVSyncMeta TAVSyncMessages::parseMeta(const QString& reply)
{
    TAVSyncMeta meta;
    const std::optional<XmlDocument> document = parsed(reply);
    const XmlNode node = document ? child(document->root(), "meta") : XmlNode();
    if (node.isNull())
        return meta;
    const XmlNode user = child(node, "user");
    meta.userID = childText(user, "id");
    meta.userName = childText(user, "name");
    meta.action = childText(node, "action");
    meta.clearCount = childInteger(node, "clearcount");
    meta.updateCount = childInteger(node, "updatecount");
    meta.time = formatServerDate(childText(node, "time"));
    // Assigned only when the element is present; childInteger() would overwrite the member's
    // default with 0 when it is absent.
    if (const XmlNode high = child(node, "chunkhighusn"); !high.isNull())
        meta.chunkHighUSNValue = integerValue(high.text());
    return meta;
}

// Reads the same meta element as parseMeta(), but for the totals and chunk sizes. A
// default-constructed state comes back when the element cannot be found, so this result alone does
// not show that the reply was bad.
TAVSyncStateData TAVSyncMessages::syncStateDataWithXML(const QString& reply)
{
    TAVSyncStateData state;
    const std::optional<XmlDocument> document = parsed(reply);
    const XmlNode node = document ? child(document->root(), "meta") : XmlNode();
    if (node.isNull())
        return state;
    state.time = formatServerDate(childText(node, "time"));
    state.updateCount = childInteger(node, "updatecount");
    state.fullSyncBefore = formatServerDate(childText(node, "fullsyncbefore"));
    state.isCleared = childInteger(node, "iscleared") != 0;
    state.total = childInteger(node, "total");
    state.updates = childInteger(node, "updates");
    state.deletes = childInteger(node, "deletes");
    state.userIDString = childText(child(node, "user"), "id");
    state.clearCount = childInteger(node, "clearcount");
    state.downChunkSize = childInteger(node, "sizechunk");
    state.upChangeChunkSize = childInteger(node, "sizeupdates");
    state.upDeleteChunkSize = childInteger(node, "sizedeletes");
    return state;
}

// Finds records by text search, so the opening tag must carry no attributes and a record must not
// contain an element of its own name: the first closing tag ends it. A last record without a
// closing tag is left out.
std::vector<TAVSyncItem> TAVSyncMessages::chunkItems(const QString& reply,
                                                     const QString& xmlTagName)
{
    std::vector<TAVSyncItem> items;
    const QString open = u"<%1>"_s.arg(xmlTagName);
    const QString close = u"</%1>"_s.arg(xmlTagName);
    qsizetype from = 0;
    while (true) {
        const qsizetype start = reply.indexOf(open, from);
        if (start < 0)
            break;
        const qsizetype end = reply.indexOf(close, start);
        if (end < 0)
            break;
        // With the opening tag at 10 and an 8-character closing tag at 50, `after` is 58: the
        // record is the 48 characters from 10, and the next search starts at 58.
        const qsizetype after = end + close.size();
        TAVSyncItem item;
        item.xml = reply.mid(start, after - start);
        // A record that does not parse is still returned with its text, but its guid, usn and
        // deleted flag keep their defaults.
        if (const std::optional<XmlDocument> record = parsed(item.xml)) {
            const XmlNode root = record->root();
            item.guid = childText(root, "hash");
            item.usn = childInteger(root, "usn");
            item.isDeleted = childInteger(root, "deleted") != 0;
        }
        items.push_back(std::move(item));
        from = after;
    }
    return items;
}

TAVSyncCoverInfo TAVSyncMessages::syncCoverInfo(const QString& reply,
                                                const TAVSyncParameters& parameters)
{
    TAVSyncCoverInfo info;
    const std::optional<XmlDocument> document = parsed(reply);
    if (!document)
        return info;
    // The path follows the nesting that uploadCoverRequest() writes: info, list, item inside the
    // data element. Only the first match is used.
    const std::vector<XmlNode> found = document->root().select(u"data/%1/%2/%3"_s.arg(
        parameters.xmlInfoTagName, parameters.xmlListTagName, parameters.xmlTagName));
    const XmlNode item = found.empty() ? XmlNode() : found.front();
    if (item.isNull())
        return info;
    info.coverFront = childText(item, "coverfront");
    info.coverFrontLarge = childText(item, "coverfrontlarge");
    info.coverFrontFileSize = childInteger(item, "coverfrontfilesize");
    info.coverFrontFileSizeLarge = childInteger(item, "coverfrontfilesizelarge");
    info.coverFrontDefault = childText(item, "coverfrontdefault");
    info.coverFrontFileSizeDefault = childInteger(item, "coverfrontfilesizedefault");
    return info;
}

// The extension is looked for anywhere in the path, so "cover.JPG?size=2" still gives image/jpeg.
// JPEG is tested first and wins when several extensions occur; an unknown type gives an empty
// string.
QString TAVSyncMessages::coverMimeType(const QString& coverPath)
{
    const QString path = coverPath.toLower();
    if (path.contains(u".jpg"_s) || path.contains(u".jpeg"_s))
        return u"image/jpeg"_s;
    if (path.contains(u".gif"_s))
        return u"image/gif"_s;
    if (path.contains(u".png"_s))
        return u"image/png"_s;
    return {};
}

// A fixed text, because the header that announces the boundary and the body that uses it have to
// agree.
QByteArray TAVSyncMessages::multipartBoundary()
{
    return QByteArray(27, '-') + "7cf29e12c04";
}

QByteArray TAVSyncMessages::multipartBody(const QString& scrambledDocument,
                                          const QString& coverPath, const QString& mimeType,
                                          const QByteArray& coverData)
{
    const QString boundary = QString::fromLatin1(multipartBoundary());
    // One arg() call fills all five places in a single pass, so a "%1" inside the document or the
    // file name is not replaced in turn. Only the file name is sent, without its folder.
    QByteArray body =
        u"--%1\nContent-Disposition: form-data; name=\"q\"\n\n%2\n--%3\nContent-Disposition: "
        u"form-data; name=\"picturefile\"; filename=\"%4\"\nContent-Type: %5\n\n"_s
            .arg(boundary, scrambledDocument, boundary, QFileInfo(coverPath).fileName(), mimeType)
            .toUtf8();
    // The picture is added after the conversion to UTF-8, since passing binary bytes through a
    // QString would change them.
    body += coverData;
    // The two dashes after the boundary mark the end of the last part.
    body += "\n--" + multipartBoundary() + "--\n";
    return body;
}

// Gives an empty QUrl for anything that cannot be fetched over HTTP. "0" counts as no address,
// like empty text.
QUrl TAVSyncMessages::coverAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == u"0"_s)
        return {};
    // Strict parsing rejects malformed text that Qt's default tolerant mode would try to repair.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s ? url : QUrl();
}

} // namespace cv::sync
