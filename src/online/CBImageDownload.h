#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace cv
{

class CBURLConnection;
class OnlineEnvironment;
enum class TransportError;

// Why an image did not arrive.
enum class ImageDownloadError {
    None,
    RefusedAddress, // not an http or https address; nothing was requested
    ConnectionFailed,
    TimedOut,
    TooLarge,   // over the environment's image size cap
    HttpError,  // the server answered with something other than a success status
    EmptyReply, // no bytes
    WriteFailed // the temporary file could not be written
};

// Fetches one image address from a reply into a new file of the temporary folder. Only http and
// https addresses are fetched, within the time-out and the image size cap; the file gets a
// generated name (never one the server suggests) and is written whole or not at all. The file
// belongs to the caller once reported.
class CBImageDownload : public QObject
{
    Q_OBJECT
public:
    explicit CBImageDownload(OnlineEnvironment& environment, QObject* parent = nullptr);
    ~CBImageDownload() override;

    // Starts the download; its end is reported once, on a later turn of the event loop, also for a
    // refused address. Does nothing while a download runs.
    void start(const QString& address);
    // Stops a running download; nothing more is reported.
    void stop();
    bool isRunning() const { return m_running; }

signals:
    void didReceiveResponse();
    void didUpdateProgress(float fraction);
    // The new file's path, or an empty text and the reason.
    void didFinish(const QString& filePath, cv::ImageDownloadError error);

private:
    void onFinished(const QByteArray& data, TransportError error);
    void report(const QString& filePath, ImageDownloadError error);
    QString writeFile(const QByteArray& data) const;

    OnlineEnvironment& m_environment;
    QPointer<CBURLConnection> m_connection;
    QString m_address;
    bool m_running = false;
};

} // namespace cv
