#pragma once

#include "sync/TAVSyncValues.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <vector>

namespace cv::sync
{

// The bytes of the five cloud requests and the reading of their replies. Request documents are
// one line of UTF-8 without whitespace between elements; they travel scrambled (mangledString)
// after "q=", and replies come back scrambled the same way.
class TAVSyncMessages
{
public:
    // The opening of a request document up to and including "<data>".
    static QString xmlWithMetaAction(const QString& action, const TAVSyncParameters& parameters);
    // Appends "</data></pelmora>".
    static void closeXMLTags(QString& xml);
    static QString escapeXML(const QString& text);
    static QString mangleString(const QString& text);
    static QString unMangleString(const QString& text);

    // The five whole request documents.
    static QString getSyncStateRequest(const TAVSyncParameters& parameters);
    static QString getSyncChunkRequest(const TAVSyncParameters& parameters, int afterUSN,
                                       int maxItems);
    static QString updateRequest(const TAVSyncParameters& parameters, const QString& record);
    static QString uploadCoverRequest(const TAVSyncParameters& parameters, const QString& hash);
    static QString deleteRequest(const TAVSyncParameters& parameters, const QStringList& hashes);

    // "yyyy-MM-dd HH:mm:ss" in the machine's time zone; an invalid date when it does not match.
    static QDateTime formatServerDate(const QString& text);
    // Consecutive blocks of at most `maxSize` hashes; a size below 1 gives one block of all.
    static std::vector<QStringList> splitArray(const QStringList& items, int maxSize);
    // The leading integer of a text as the service writes numbers ("12" and "12abc" are 12);
    // anything else is 0.
    static int integerValue(const QString& text);

    // Reader 1: the "response" element, or code 1 "Invalid XML received".
    static TAVSyncResponse parseResponse(const QString& reply);
    // Reader 2: the "meta" block of a reply.
    static TAVSyncMeta parseMeta(const QString& reply);
    // Reader 3: the state of a "getsyncstate" reply.
    static TAVSyncStateData syncStateDataWithXML(const QString& reply);
    // Reader 4: the item records of a chunk, found by text search; a record cut off after its
    // opening tag ends the list.
    static std::vector<TAVSyncItem> chunkItems(const QString& reply, const QString& xmlTagName);
    // Reader 5: the cover facts of an "update" reply.
    static TAVSyncCoverInfo syncCoverInfo(const QString& reply,
                                          const TAVSyncParameters& parameters);

    // The cover's MIME type by its extension, compared without regard to case; empty when it is
    // none of jpg, jpeg, gif or png.
    static QString coverMimeType(const QString& coverPath);
    // The multipart body of a cover upload around the scrambled request document.
    static QByteArray multipartBody(const QString& scrambledDocument, const QString& coverPath,
                                    const QString& mimeType, const QByteArray& coverData);
    static QByteArray multipartBoundary();

    // An address the server gave for a cover: only http and https are taken; "0", empty or
    // anything else is no address.
    static QUrl coverAddress(const QString& text);

    static constexpr int kInvalidMimeTypeCode = 123;
};

} // namespace cv::sync
