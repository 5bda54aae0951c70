#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

namespace cv::sync
{

// The inputs of one sync run or one request. The password is kept in clear in memory only:
// requests carry its digest, and description() never names it.
struct TAVSyncParameters {
    QUrl syncURL;
    QString username;
    QString password;
    QDateTime lastSyncDate;
    int lastUpdateCount = -1; // -1: never synced
    QString xmlTagName = QStringLiteral("comic");
    QString xmlListTagName = QStringLiteral("comiclist");
    QString xmlInfoTagName = QStringLiteral("comicinfo");
    QString appVersion; // a whole "<appversion>x.y.z</appversion>" element
    int clearCount = 0;
    int dataSetVersion = 1;

    static TAVSyncParameters
    syncParametersWithURL(const QUrl& url, const QString& username, const QString& password,
                          const QDateTime& lastSyncDate, int lastUpdateCount,
                          const QString& xmlTagName, const QString& xmlListTagName,
                          const QString& xmlInfoTagName, const QString& appVersion, int clearCount,
                          int dataSetVersion);
    // "<appversion>%d.%d.%d</appversion>".
    static QString appVersionElement(int major, int minor, int build);
    QString description() const;
};

// The server's counters from a "getsyncstate" reply.
struct TAVSyncStateData {
    QDateTime time; // invalid: no date
    int updateCount = 0;
    QDateTime fullSyncBefore;
    bool isCleared = false;
    int total = 0;
    int updates = 0;
    int deletes = 0;
    QString userIDString;
    int clearCount = 0;
    int downChunkSize = 0;
    int upChangeChunkSize = 0;
    int upDeleteChunkSize = 0;

    QString description() const;
};

// The outcome of one request.
struct TAVSyncResponse {
    bool isError = false;
    int responseCode = 0;
    QString responseMessage;

    static TAVSyncResponse responseWithIsError(bool isError, int code, const QString& message)
    {
        return {isError, code, message};
    }
    QString description() const;
};

// The "meta" block of a reply.
struct TAVSyncMeta {
    QString userID;
    QString userName;
    QString action;
    int clearCount = 0;
    int updateCount = 0;
    QDateTime time;
    // Absent when the reply has no "chunkhighusn" (reads as 0 where a number is needed).
    std::optional<int> chunkHighUSNValue;
    int chunkHighUSN() const { return chunkHighUSNValue.value_or(0); }
};

// What the server says of an item's front cover after an "update".
struct TAVSyncCoverInfo {
    QString coverFront;
    QString coverFrontLarge;
    qint64 coverFrontFileSize = 0;
    qint64 coverFrontFileSizeLarge = 0;
    QString coverFrontDefault;
    qint64 coverFrontFileSizeDefault = 0;
};

// One item of a chunk reply: its record from opening to closing tag.
struct TAVSyncItem {
    QString xml;
    QString guid;
    bool isDeleted = false;
    int usn = 0;
};

} // namespace cv::sync
