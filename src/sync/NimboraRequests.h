#pragma once

#include "foundation/Scrambler.h"
#include "sync/NimboraListBuilder.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace cv
{
class XmlDocument;
}

namespace cv::sync
{

// Who asks: the application and the account sent in every request's envelope. The password
// only ever leaves as its digest.
struct NimboraRequestMeta {
    QString appName = QStringLiteral("Comic");
    QString appVersion; // "major.minor.build"; missing parts count as 0
    QString userName;
    QString password;
    QString baseXMLTag = QStringLiteral("comic");
};

// The request documents of the older sync and their wire form.
namespace NimboraRequests
{

inline constexpr char kFetchUp[] = "fetchup";
inline constexpr char kFetchDown[] = "fetchdown";
inline constexpr char kUpdate[] = "update";
inline constexpr char kFetchCoverUp[] = "fetchcoverup";
inline constexpr char kUploadCover[] = "uploadcover";
// The boundary of the cover upload: 27 hyphens, then "7cf29e12c04".
inline constexpr char kBoundary[] = "---------------------------7cf29e12c04";

// The "meta" envelope of the action.
QString makeXMLHeaderWithAction(const QString& action, const NimboraRequestMeta& meta);
// The whole request document around a data element.
QString requestDocument(const QString& action, const QString& data, const NimboraRequestMeta& meta);
QString emptyData();

// Writes the cloud record of an action's local item; false when it has none.
using RecordWriter = std::function<bool(const CBNimboraSyncItemBase& action, QString& xml)>;
// The data element of "update": the ticked updates, adds and removes (removes by hash only;
// one without a hash is left out). The three lists are always there.
QString updateData(const NimboraActions& actions, const RecordWriter& writer,
                   const NimboraRequestMeta& meta, const NimboraProgress& progress = {});
// The data element of "uploadcover"; empty for an empty hash.
QString uploadCoverData(const QString& hash, const NimboraRequestMeta& meta);

// "&q=" and the scrambled document, as the body of every action but "uploadcover".
QByteArray requestBody(const QString& document);
QByteArray requestBody(const QString& document, const PrefixRandomSource& random);

// The image type by the lower-cased path; nullopt when it names none of the four.
std::optional<QString> getImageMimeTypeForPath(const QString& path);

struct Multipart {
    QByteArray contentType;
    QByteArray body;
};
// The multipart body of a cover upload around the scrambled query.
Multipart multipartBody(const QString& scrambledQuery, const QString& fileName,
                        const QString& mimeType, const QByteArray& image);

} // namespace NimboraRequests

// How an exchange with the service ended, as the user is told.
enum class NimboraOutcome {
    Ok,
    ConnectionError, // refused, host not found, no network, or no address set
    TransportError,  // any other failure of the exchange, an empty answer included
    InvalidXml,      // not scrambled text, or not XML once unscrambled
    Refused,         // no response element, or "iserror" set
};

// A reply, checked in the order the user is told about failures.
struct NimboraReply {
    NimboraOutcome outcome = NimboraOutcome::TransportError;
    QString message; // the response's message
    std::shared_ptr<const XmlDocument> document;

    bool ok() const { return outcome == NimboraOutcome::Ok; }
    // Checks a body that arrived; `connectionFailed` and `failed` describe a transport failure.
    static NimboraReply read(const QByteArray& data);
    static NimboraReply failure(NimboraOutcome outcome);
};

} // namespace cv::sync
