/*
 * Moves front covers between a local item and the cloud. Uploading takes the item from the sync
 * action, builds a multipart request and reads the reply; for downloads, the code checks the cover
 * address in the record and stores bytes that the caller supplies. The two size functions report 0
 * when there is no cover, so their results can be compared.
 */
#include "sync/NimboraCovers.h"

#include "foundation/Scrambler.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CoverFiles.h"
#include "sync/CBNimboraSyncItemBase.h"
#include "sync/NimboraTransport.h"

#include <QDir>
#include <QFileInfo>

namespace cv::sync::NimboraCovers
{

bool uploadCover(CBNimboraSyncItemBase& action, const QUrl& endpoint,
                 const NimboraRequestMeta& meta, int timeoutMs)
{
    model::CBCollectible* item = action.collectible();
    if (!item)
        return false;
    const QString data = NimboraRequests::uploadCoverData(action.nimboraHash(), meta);
    // Each input is checked before the request goes out, so a false from these early exits means
    // nothing was sent.
    if (data.isEmpty())
        return false;
    const QString path = item->frontCoverImageLocationForUpload();
    const std::optional<QString> type = NimboraRequests::getImageMimeTypeForPath(path);
    if (!type) {
        // The service cannot tell what such a file is; it is not sent.
        action.setLastError(QStringLiteral("The cover's image type is not known."));
        return false;
    }
    const QByteArray image = item->getCoverData();
    if (image.isEmpty())
        return false;
    const QString query = mangledString(NimboraRequests::requestDocument(
        QString::fromLatin1(NimboraRequests::kUploadCover), data, meta));
    if (query.isEmpty())
        return false;
    // Only the file name goes into the body, not the local folder.
    const NimboraRequests::Multipart body =
        NimboraRequests::multipartBody(query, QFileInfo(path).fileName(), *type, image);
    // The content type is taken from the same object as the body, because a multipart header must
    // name the boundary the body uses.
    const NimboraExchange exchange = NimboraRequest::runSynchronously(
        endpoint, body.body, {{"Content-Type", body.contentType}}, timeoutMs);
    if (exchange.failed || exchange.data.isEmpty())
        return false;
    const NimboraReply reply = NimboraReply::read(exchange.data);
    if (!reply.document)
        return false;
    const bool hasResponse =
        !reply.document->documentNode().selectLast(QStringLiteral("/pelmora/response")).isNull();
    // A refusal counts only if the reply also holds a response element; its message is then kept
    // as the last error. Other replies that parsed give true.
    if (reply.outcome == NimboraOutcome::Refused && hasResponse) {
        action.setLastError(reply.message);
        return false;
    }
    return true;
}

QUrl coverAddress(const CBNimboraSyncItemBase& action)
{
    const QString text =
        action.valuestringFromXMLNodeForXPath(QStringLiteral("coverfront")).trimmed();
    // A missing element reads as "0", so both this and an empty text mean there is no cover to
    // fetch.
    if (text.isEmpty() || text == u"0")
        return {};
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

qint64 cloudCoverSize(const CBNimboraSyncItemBase& action)
{
    // Text that is not a number, or is too large for 64 bits, converts to 0, the same as a missing
    // element.
    return action.valuestringFromXMLNodeForXPath(QStringLiteral("coverfrontfilesize"))
        .trimmed()
        .toLongLong();
}

qint64 localCoverSize(const model::CBCollectible& item)
{
    const QString path = item.frontCoverImageLocation();
    if (path.isEmpty())
        return 0;
    const QFileInfo file(path);
    return file.isFile() ? file.size() : 0;
}

bool storeCover(model::CBCollectible& item, const QByteArray& data,
                const model::ModelEnvironment& environment)
{
    if (data.isEmpty())
        return false;
    const model::ImageFolder folder =
        model::CoverFiles(model::coverFolderSettings(environment)).targetFolder();
    QString path = folder.path;
    // Only the tilde is replaced: "~/Covers" becomes the home path followed by "/Covers".
    if (path.startsWith(u'~'))
        path = QDir::homePath() + path.mid(1);
    const QFileInfo info(path);
    if (!info.exists() && !QDir().mkpath(path))
        return false;
    // The path is examined afresh because info may hold the state from before mkpath; a plain file
    // in the folder's place stops here, before the item is touched.
    if (!QFileInfo(path).isDir())
        return false;
    if (!item.saveCoverData(data, folder, 1))
        return false;
    // The flag is cleared only after a successful save, so a failed one leaves it alone.
    item.setDirty(false);
    return true;
}

} // namespace cv::sync::NimboraCovers
