/*
 * Builds the XML requests of the sync, wraps them for sending and reads the answers. A request is
 * a data element from emptyData, updateData or uploadCoverData, set behind a header by
 * requestDocument and then scrambled into a form body by requestBody; a cover goes into a
 * multipart body together with its scrambled query. NimboraReply::read takes the opposite way,
 * from scrambled bytes to a parsed document and an outcome.
 */
#include "sync/NimboraRequests.h"

#include "foundation/EscapedStrings.h"
#include "foundation/MD5.h"
#include "foundation/XmlDocument.h"

namespace cv::sync
{

namespace NimboraRequests
{

namespace
{

QString versionText(const QString& version)
{
    // Exactly three numbers come out: "23.1" gives "23.1.0", a fourth part is dropped, and a part
    // that is not a number becomes 0.
    const QStringList parts = version.split(u'.');
    const auto part = [&parts](int i) { return parts.value(i).toInt(); };
    return QStringLiteral("%1.%2.%3").arg(part(0)).arg(part(1)).arg(part(2));
}

QString openWrappers(const QString& tag)
{
    // One argument fills both places, so the tag "comic" gives "<comicinfo><comiclist>";
    // closeWrappers has to close the two in reverse order.
    return QStringLiteral("<%1info><%1list>").arg(tag);
}

QString closeWrappers(const QString& tag)
{
    return QStringLiteral("</%1list></%1info>").arg(tag);
}

QString hashRecord(const QString& tag, const QString& hash)
{
    // Both values go in with one arg call, so a "%1" inside a hash is not taken for a placeholder.
    return QStringLiteral("<%1><hash>%2</hash></%1>")
        .arg(tag, EscapedStrings::escapedXMLString(hash));
}

} // namespace

QString makeXMLHeaderWithAction(const QString& action, const NimboraRequestMeta& meta)
{
    // The user name is escaped because it may hold XML characters; the password goes in as the
    // lower-case hex MD5 of its UTF-8 bytes.
    return QStringLiteral("<meta><appname>") + meta.appName + QStringLiteral("</appname>") +
           QStringLiteral("<appversion>") + versionText(meta.appVersion) +
           QStringLiteral("</appversion><platform>M</platform><user><name>") +
           EscapedStrings::escapedXMLString(meta.userName) + QStringLiteral("</name><password>") +
           MD5DigestHex(meta.password.toUtf8()).toLower() +
           QStringLiteral("</password></user><action>") + action +
           QStringLiteral("</action></meta>");
}

QString requestDocument(const QString& action, const QString& data, const NimboraRequestMeta& meta)
{
    // The data is inserted as it stands, so it must already be a well-formed element with its text
    // escaped.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<pelmora>") +
           makeXMLHeaderWithAction(action, meta) + data + QStringLiteral("</pelmora>");
}

QString emptyData()
{
    return QStringLiteral("<data></data>");
}

QString updateData(const NimboraActions& actions, const RecordWriter& writer,
                   const NimboraRequestMeta& meta, const NimboraProgress& progress)
{
    // The ticked actions are counted up front because the progress runs across all three lists:
    // two updates and one add report 1 of 3, 2 of 3 and 3 of 3.
    int ticked = 0;
    for (const NimboraAction& action : actions)
        ticked += action->isChecked() ? 1 : 0;
    int n = 0;
    const auto report = [&] {
        ++n;
        if (progress)
            progress(QStringLiteral("Generating XML %1 of %2 items").arg(n).arg(ticked),
                     ticked > 0 ? double(n) / ticked : 0.0);
    };
    const QString& tag = meta.baseXMLTag;
    QString xml = QStringLiteral("<data>");
    // Walks all actions once per list and writes those of one type, so the caller need not group
    // them. The wrappers are written even when nothing matches.
    const auto list = [&](const char* name, int type) {
        xml += QStringLiteral("<%1>").arg(QLatin1String(name)) + openWrappers(tag);
        for (const NimboraAction& action : actions) {
            if (!action->isChecked() || action->syncType() != type)
                continue;
            report();
            if (type == kNimboraRemove) {
                if (!action->nimboraHash().isEmpty())
                    xml += hashRecord(tag, action->nimboraHash());
            } else {
                // The writer's result is not looked at: an action it writes nothing for simply
                // leaves no record in the list.
                writer(*action, xml);
            }
        }
        xml += closeWrappers(tag) + QStringLiteral("</%1>").arg(QLatin1String(name));
    };
    list("updates", kNimboraUpdate);
    list("inserts", kNimboraAdd);
    list("deletes", kNimboraRemove);
    xml += QStringLiteral("</data>");
    return xml;
}

QString uploadCoverData(const QString& hash, const NimboraRequestMeta& meta)
{
    if (hash.isEmpty())
        return QString();
    return QStringLiteral("<data>") + openWrappers(meta.baseXMLTag) +
           hashRecord(meta.baseXMLTag, hash) + closeWrappers(meta.baseXMLTag) +
           QStringLiteral("</data>");
}

QByteArray requestBody(const QString& document)
{
    // The conversion to Latin-1 relies on the scrambled text staying within that character set,
    // since other characters would be replaced.
    return "&q=" + mangledString(document).toLatin1();
}

QByteArray requestBody(const QString& document, const PrefixRandomSource& random)
{
    return "&q=" + mangledString(document, random).toLatin1();
}

std::optional<QString> getImageMimeTypeForPath(const QString& path)
{
    const QString lower = path.toLower();
    // The text is looked for anywhere in the lower-cased path and the first match wins, so
    // "Cover.JPG" gives image/jpeg.
    if (lower.contains(u".jpg") || lower.contains(u".jpeg"))
        return QStringLiteral("image/jpeg");
    if (lower.contains(u".gif"))
        return QStringLiteral("image/gif");
    if (lower.contains(u".png"))
        return QStringLiteral("image/png");
    return std::nullopt;
}

Multipart multipartBody(const QString& scrambledQuery, const QString& fileName,
                        const QString& mimeType, const QByteArray& image)
{
    const QString b = QString::fromLatin1(kBoundary);
    // The four values are filled in by one arg call, so percent signs in the query or the file
    // name are left alone. Each part opens with two hyphens and the boundary.
    const QString head =
        QStringLiteral("--%1\nContent-Disposition: form-data; name=\"MAX_FILE_SIZE\"\n\n500000\n"
                       "--%1\nContent-Disposition: form-data; name=\"q\"\n\n%2\n"
                       "--%1\nContent-Disposition: form-data; name=\"picturefile\"; "
                       "filename=\"%3\"\nContent-Type: %4\n\n")
            .arg(b, scrambledQuery, fileName, mimeType);
    Multipart part;
    part.contentType = "multipart/form-data; boundary=" + QByteArray(kBoundary);
    // The image bytes are appended raw, since passing them through a QString would change them.
    // The final boundary carries two more hyphens to end the body.
    part.body = head.toUtf8() + image + "\n--" + QByteArray(kBoundary) + "--\n";
    return part;
}

} // namespace NimboraRequests

NimboraReply NimboraReply::failure(NimboraOutcome outcome)
{
    NimboraReply reply;
    reply.outcome = outcome;
    return reply;
}

NimboraReply NimboraReply::read(const QByteArray& data)
{
    if (data.isEmpty())
        return failure(NimboraOutcome::TransportError);
    const QString text = unmangledString(QString::fromUtf8(data));
    if (text.isEmpty())
        return failure(NimboraOutcome::InvalidXml);
    XmlParseResult parsed = XmlDocument::parse(text.toUtf8());
    if (!parsed.ok())
        return failure(NimboraOutcome::InvalidXml);
    NimboraReply reply;
    reply.document = std::make_shared<const XmlDocument>(std::move(*parsed.document));
    // The last response element counts. Without one the reply is refused but keeps its document,
    // which tells it apart from an answer that could not be parsed.
    const XmlNode response =
        reply.document->documentNode().selectLast(QStringLiteral("/pelmora/response"));
    if (!response) {
        reply.outcome = NimboraOutcome::Refused;
        return reply;
    }
    const XmlNode message = response.selectLast(QStringLiteral("message"));
    reply.message = message ? message.text() : QString("");
    const XmlNode isError = response.selectLast(QStringLiteral("iserror"));
    // A missing or non-numeric flag reads as 0 and therefore as success; " 1 " is trimmed and
    // refuses.
    const int errorFlag = isError ? isError.text().trimmed().toInt() : 0;
    reply.outcome = errorFlag != 0 ? NimboraOutcome::Refused : NimboraOutcome::Ok;
    return reply;
}

} // namespace cv::sync
