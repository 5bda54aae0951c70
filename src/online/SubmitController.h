#pragma once

#include "online/SubmitItem.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>

namespace cv
{

class CBURLConnection;
class OnlineEnvironment;
enum class TransportError;

// Sends the user's own data of items to the online database, one item after the other, and
// uploads the front and back covers of every accepted submission. Every request is asynchronous:
// the progress window stays responsive, and Cancel is honoured between items (the item in progress
// is finished first). At the end one alert reports how many items were accepted and which failed
// and why, and the report page of the run opens in the browser when the service accepted any.
//
// The headless part of the submission window: the window shows progressMessage() and
// progressValue() on progressChanged(), wires its Cancel button to progressCancelClicked() and
// closes on finished().
class SubmitController : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        NotEncoded,       // no item XML, or the text could not be compressed; nothing was sent
        NoAddress,        // no address of the online database is set; nothing was sent
        ConnectionFailed, // refused, dropped, or an address that is no web address
        TimedOut,
        HttpError,      // the server answered with an error status
        Refused,        // the server answered "error"
        EmptyReply,     //
        UnexpectedReply // more than a single submission id
    };
    struct FailedItem {
        QString title;
        Failure failure;
    };
    // A cover of an accepted submission that did not reach the service.
    struct FailedUpload {
        QString title;
        int imageCount; // 0 front cover, 1 back cover
        QString reason;
    };

    static constexpr int kSubmitProtocolVersion = 120;
    static constexpr int kMaxCoverSide = 750;
    static constexpr int kJpegQuality = 90;
    static const QByteArray kBoundary;

    explicit SubmitController(OnlineEnvironment& environment, QObject* parent = nullptr);
    ~SubmitController() override;

    void setCollectibles(const QList<SubmitItem>& items) { m_items = items; }
    // Submissions wait this long for their answer (cover uploads take the environment's time-out).
    void setSubmissionTimeout(std::chrono::milliseconds timeout) { m_submissionTimeout = timeout; }

    // Starts the run; without items nothing happens.
    void submitCollectibles();
    // Stops the run once the item in progress is done.
    void progressCancelClicked();

    bool isRunning() const { return m_running; }
    bool isCancelled() const { return m_cancelled; }
    // Items started so far.
    int progressCount() const { return m_progressCount; }
    int progressValue() const { return m_progressValue; }
    QString progressMessage() const { return m_progressMessage; }
    QStringList submissionIDs() const { return m_submissionIDs; }
    QList<FailedItem> failedItems() const { return m_failed; }
    QList<FailedUpload> failedUploads() const { return m_failedUploads; }

    // The identity of this run's group of submissions, made on first use.
    QString getGroupID();

    // The submission text before scrambling; a null text when the item has no XML.
    QString requestText(const SubmitItem& item);
    // Whether a trimmed reply is a submission id: a whole number above 0 of at most 20 digits.
    // Anything else ("error", "ok", a message, an encoded blob) is not, and no cover is
    // uploaded under it.
    static bool isSubmissionID(const QString& reply);
    // The picture as it is uploaded: at most 750 pixels on its longer side, JPEG at quality 90;
    // empty when it cannot be encoded.
    static QByteArray coverJpeg(const QImage& image);
    // The size a picture is sent at.
    static QSize coverSize(const QSize& size);
    // The multipart body of one cover upload (image number 0 front, 1 back).
    static QByteArray uploadBody(const QString& submissionID, int imageCount,
                                 const QString& fileName, const QByteArray& jpeg);
    static QString failureText(Failure failure);

signals:
    void progressChanged();
    // The closing alert was answered; the window closes.
    void finished();

private:
    struct Upload {
        QString path;
        int imageCount;
        int itemIndex;
    };

    void submitNext();
    void submitCollectible(int index);
    void onSubmitted(int index, const QByteArray& data, TransportError error, int httpStatus);
    void uploadNext();
    void onUploaded(const Upload& upload, const QByteArray& data, TransportError error,
                    int httpStatus);
    void failUpload(const Upload& upload, const QString& reason);
    void submissionFinished();
    // One line per cover that did not reach the service.
    QStringList failedUploadLines() const;
    void fail(int index, Failure failure);
    void setProgress(int value, const QString& message);
    // Whether the settings name the online database at all.
    bool hasAddress() const;
    QString address(const QString& path) const;
    CBURLConnection* post(const QString& address, const QByteArray& contentType,
                          const QByteArray& body, std::chrono::milliseconds timeout);

    OnlineEnvironment& m_environment;
    QList<SubmitItem> m_items;
    std::chrono::milliseconds m_submissionTimeout{std::chrono::seconds(180)};
    QString m_groupID;
    QStringList m_submissionIDs;
    QList<FailedItem> m_failed;
    QList<FailedUpload> m_failedUploads;
    QList<Upload> m_uploads;
    QString m_currentID;
    QPointer<CBURLConnection> m_connection;
    QString m_progressMessage;
    int m_progressValue = 0;
    int m_progressCount = 0;
    bool m_running = false;
    bool m_cancelled = false;
};

} // namespace cv
