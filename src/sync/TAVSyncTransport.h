#pragma once

#include "sync/TAVSyncValues.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace cv::sync
{

// A reply as the engine reads it: the unscrambled text (possibly empty) and its response.
struct TAVSyncReply {
    QString text;
    TAVSyncResponse response;
};

// Carries cloud requests over HTTP on the calling thread, one at a time, waiting for each in a
// local event loop for at most the time-out. Each thread that sends makes its own transport
// (and with it its own network access manager). Bodies, passwords and digests are never logged.
class TAVSyncTransport
{
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    // A cover goes as a whole image that the server then files: far longer than a request.
    static constexpr std::chrono::milliseconds kCoverUploadTimeout{120000};

    explicit TAVSyncTransport(std::chrono::milliseconds timeout = kDefaultTimeout);
    ~TAVSyncTransport();
    TAVSyncTransport(const TAVSyncTransport&) = delete;
    TAVSyncTransport& operator=(const TAVSyncTransport&) = delete;

    // POSTs "q=" and the scrambled request document; the reply is unscrambled and read.
    TAVSyncReply getResultXMLForQuery(const QString& requestDocument,
                                      const TAVSyncParameters& parameters);
    // The multipart cover upload; a cover of an unknown image type is not sent and answers the
    // code 123 response "Invalid mime type for current image".
    TAVSyncReply uploadCover(const QString& requestDocument, const TAVSyncParameters& parameters,
                             const QString& coverPath, const QByteArray& coverData);

private:
    struct Raw {
        QByteArray body;
        QString error; // the connection's failure; empty when none
    };
    Raw post(const QUrl& url, const QByteArray& body, const QByteArray& contentType,
             std::chrono::milliseconds timeout);
    static TAVSyncReply read(const Raw& raw);

    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace cv::sync
