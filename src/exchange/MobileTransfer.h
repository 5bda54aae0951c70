#pragma once

#include <QHostAddress>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QTcpSocket;

namespace cv::exchange
{

// The receiver of a transfer's progress and the source of its cancel flag (the export window).
class CBMobileDeviceUploadDelegate
{
public:
    virtual ~CBMobileDeviceUploadDelegate() = default;
    // Read from the transfer's thread without a lock: a stale read only delays the stop.
    virtual bool shouldCancel() const = 0;
    // `percent` 0..100; a null message keeps the text shown.
    virtual void setProgress(float percent, const QString& message) = 0;
    // A report that may also switch the bar between determinate and not.
    virtual void updateProgress(float percent, const QString& message, bool indeterminate)
    {
        static_cast<void>(indeterminate);
        setProgress(percent, message);
    }
};

// How long the app may take for each step before the transfer counts as failed. A stalled write
// is one during which the app accepted no byte at all.
struct MobileTransferTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds greeting{10'000};
    std::chrono::milliseconds stalledWrite{30'000};
    std::chrono::milliseconds verdict{60'000};
};

// The line protocol of the mobile app, as its client, on the calling thread with blocking waits
// (the package builder's thread): connect and read the greeting; send "file <size> <md5> \n" and
// then exactly <size> bytes of the archive; read the verdict up to its line feed or the close of
// the connection; "ok" (white space around it aside) is success. The connection is closed after
// the verdict. Every wait has a time-out, and the cancel flag is checked every 0.1 seconds while
// the app does not take the data.
class MobileTransfer
{
public:
    enum class Outcome { Succeeded, Cancelled, Failed };

    explicit MobileTransfer(MobileTransferTimeouts timeouts = {});
    ~MobileTransfer();
    MobileTransfer(const MobileTransfer&) = delete;
    MobileTransfer& operator=(const MobileTransfer&) = delete;

    // Opens the connection and reads the greeting; false with error() when either fails, or when
    // the delegate's cancel flag is seen while waiting (wasCancelled() then says so).
    bool connect(const QHostAddress& address, quint16 port,
                 CBMobileDeviceUploadDelegate* delegate = nullptr);
    bool wasCancelled() const { return m_cancelled; }
    void disconnect();
    bool isConnected() const;

    // Sends the archive and reads the verdict; the connection is closed afterwards, whatever
    // the outcome.
    Outcome uploadData(const QString& archivePath, CBMobileDeviceUploadDelegate* delegate);

    // Writes the text's bytes as they are, in one write; false when the write fails.
    bool sendCommand(const QString& command);
    // Up to a line feed or the close of the connection (at most 1000 bytes), trimmed; a null
    // text when nothing came within the verdict time-out.
    QString readReply();

    // Why the last step failed, for the user.
    QString error() const { return m_error; }
    // What the app answered last, untrimmed.
    QByteArray lastReply() const { return m_lastReply; }

    // The header line for an archive of `size` bytes with this digest.
    static QByteArray headerLine(qint64 size, const QString& md5Hex);

private:
    enum class Wait { Room, Cancelled, Failed };
    // Waits until at most `limit` bytes are queued for the app.
    Wait waitForRoom(CBMobileDeviceUploadDelegate* delegate, qint64 limit);
    bool writeAll(const QByteArray& bytes, CBMobileDeviceUploadDelegate* delegate, bool* cancelled);
    std::optional<QByteArray> readLine(std::chrono::milliseconds timeout, const char* what);
    Outcome fail(const QString& message);
    Outcome cancel();

    MobileTransferTimeouts m_timeouts;
    std::unique_ptr<QTcpSocket> m_socket;
    // Polled by every wait, so that a cancel is seen within 0.1 seconds wherever the app stalls.
    CBMobileDeviceUploadDelegate* m_delegate = nullptr;
    bool m_cancelled = false;
    QString m_error;
    QByteArray m_lastReply;
};

} // namespace cv::exchange
