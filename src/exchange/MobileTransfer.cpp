/*
 * Carries one archive over a TCP connection to the mobile app and turns the app's answer into an
 * outcome, blocking the calling thread meanwhile. A successful connect() has to come first;
 * uploadData() then pushes header and chunks through writeAll(), drains the queue with
 * waitForRoom() and takes the verdict from readLine(). Both waiting helpers leave their failure
 * text in m_error, which outlives the socket. An upload ends with the socket dropped, so the next
 * one needs a new connect(). Plain commands and replies share the same socket and helpers.
 */
#include "exchange/MobileTransfer.h"

#include "foundation/CBDebugger.h"
#include "foundation/MD5.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>

#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace cv::exchange
{

namespace
{

constexpr qint64 kChunk = 8192;
// The most we keep queued for the socket before waiting for the app to take some.
constexpr qint64 kMaxQueued = 4 * kChunk;
constexpr int kPollMs = 100;
// Bounds the memory a peer can make readLine() use when it never sends a line feed.
constexpr qint64 kMaxReply = 1000;

} // namespace

MobileTransfer::MobileTransfer(MobileTransferTimeouts timeouts)
    : m_timeouts(timeouts)
{
}

MobileTransfer::~MobileTransfer()
{
    disconnect();
}

QByteArray MobileTransfer::headerLine(qint64 size, const QString& md5Hex)
{
    return "file " + QByteArray::number(size) + ' ' + md5Hex.toLatin1() + " \n";
}

bool MobileTransfer::isConnected() const
{
    // The socket exists only between connect() and disconnect(), hence the null test first.
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool MobileTransfer::connect(const QHostAddress& address, quint16 port,
                             CBMobileDeviceUploadDelegate* delegate)
{
    disconnect();
    m_error.clear();
    m_delegate = delegate;
    m_cancelled = false;
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(address, port);
    QElapsedTimer clock;
    clock.start();
    while (m_socket->state() != QAbstractSocket::ConnectedState) {
        if (m_delegate && m_delegate->shouldCancel()) {
            m_cancelled = true;
            m_error = u"The transfer was cancelled."_s;
            disconnect();
            return false;
        }
        if (m_socket->state() == QAbstractSocket::UnconnectedState ||
            clock.elapsed() > m_timeouts.connect.count()) {
            // The text has to be built before disconnect(), which destroys the socket that holds
            // the error string.
            m_error = u"Could not connect to the mobile app at %1 port %2: %3"_s.arg(
                address.toString(), QString::number(port), m_socket->errorString());
            disconnect();
            return false;
        }
        m_socket->waitForConnected(kPollMs);
    }
    // A greeting must arrive, but its content is only logged and decides nothing.
    const std::optional<QByteArray> greeting = readLine(m_timeouts.greeting, "greeting");
    if (!greeting) {
        disconnect();
        return false;
    }
    CBDebugger::addDebug(u"Greeting: "_s + QString::fromUtf8(*greeting).trimmed());
    return true;
}

void MobileTransfer::disconnect()
{
    if (!m_socket)
        return;
    // abort() throws away whatever is still queued, so a caller that needs its bytes delivered
    // must drain the queue first.
    m_socket->abort();
    m_socket.reset();
}

std::optional<QByteArray> MobileTransfer::readLine(std::chrono::milliseconds timeout,
                                                   const char* what)
{
    QByteArray text;
    QElapsedTimer clock;
    clock.start();
    while (!text.contains('\n') && text.size() < kMaxReply) {
        // Buffered bytes are taken before the state is looked at, so a reply followed at once by a
        // close is still read.
        if (m_socket->bytesAvailable() > 0) {
            text += m_socket->read(kMaxReply - text.size());
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            if (!text.isEmpty())
                break; // closed by the app: what came is the whole reply
            m_error = u"The mobile app closed the connection without a %1."_s.arg(
                QLatin1StringView(what));
            return std::nullopt;
        }
        if (m_delegate && m_delegate->shouldCancel()) {
            m_cancelled = true;
            m_error = u"The transfer was cancelled."_s;
            return std::nullopt;
        }
        // The time-out covers the whole line, not each piece of it: with 60000 ms allowed and
        // 59950 gone, the next wait lasts 50 ms instead of 100.
        const qint64 left = timeout.count() - clock.elapsed();
        if (left <= 0) {
            m_error = u"The mobile app sent no %1 in time."_s.arg(QLatin1StringView(what));
            return std::nullopt;
        }
        m_socket->waitForReadyRead(int(std::min<qint64>(left, kPollMs)));
    }
    // Keeps the line feed and drops anything read after it: "ok\nmore" becomes "ok\n".
    const qsizetype end = text.indexOf('\n');
    if (end >= 0)
        text.truncate(end + 1);
    m_lastReply = text;
    return text;
}

QString MobileTransfer::readReply()
{
    if (!m_socket)
        return {};
    const std::optional<QByteArray> reply = readLine(m_timeouts.verdict, "reply");
    return reply ? QString::fromUtf8(*reply).trimmed() : QString();
}

bool MobileTransfer::sendCommand(const QString& command)
{
    if (!isConnected())
        return false;
    bool cancelled = false;
    // With no delegate passed, this write cannot be cancelled. True means the socket took the
    // bytes, not that the app has read them.
    return writeAll(command.toUtf8(), nullptr, &cancelled);
}

MobileTransfer::Wait MobileTransfer::waitForRoom(CBMobileDeviceUploadDelegate* delegate,
                                                 qint64 limit)
{
    QElapsedTimer stalled;
    stalled.start();
    qint64 queued = m_socket->bytesToWrite();
    while (m_socket->bytesToWrite() > limit) {
        if (delegate && delegate->shouldCancel())
            return Wait::Cancelled;
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            m_error = u"The mobile app closed the connection during the transfer."_s;
            return Wait::Failed;
        }
        m_socket->waitForBytesWritten(kPollMs);
        // UnknownSocketError is what a socket reports before any error has occurred, and
        // SocketTimeoutError only says that one poll ran out; neither ends the transfer.
        if (m_socket->error() != QAbstractSocket::UnknownSocketError &&
            m_socket->error() != QAbstractSocket::SocketTimeoutError) {
            m_error = u"Sending to the mobile app failed: %1"_s.arg(m_socket->errorString());
            return Wait::Failed;
        }
        // The stall clock restarts whenever the queue shrinks, so a slow app may take any total
        // time as long as it keeps accepting bytes.
        if (m_socket->bytesToWrite() < queued) {
            queued = m_socket->bytesToWrite();
            stalled.restart();
        } else if (stalled.elapsed() > m_timeouts.stalledWrite.count()) {
            m_error = u"The mobile app stopped taking data."_s;
            return Wait::Failed;
        }
    }
    // Checked even when there was room from the start; otherwise a fast transfer would never see
    // the cancel flag.
    if (delegate && delegate->shouldCancel())
        return Wait::Cancelled;
    return Wait::Room;
}

bool MobileTransfer::writeAll(const QByteArray& bytes, CBMobileDeviceUploadDelegate* delegate,
                              bool* cancelled)
{
    // Leaves room for one full chunk: waiting for at most 24576 queued bytes and adding 8192 keeps
    // the queue within 32768.
    const Wait wait = waitForRoom(delegate, kMaxQueued - kChunk);
    if (wait != Wait::Room) {
        *cancelled = wait == Wait::Cancelled;
        return false;
    }
    if (m_socket->write(bytes) != bytes.size()) {
        m_error = u"Sending to the mobile app failed: %1"_s.arg(m_socket->errorString());
        return false;
    }
    // Hand what we can to the system now, without waiting for the app.
    m_socket->waitForBytesWritten(0);
    return true;
}

MobileTransfer::Outcome MobileTransfer::fail(const QString& message)
{
    // An empty message keeps the more exact text that a helper has already put in m_error.
    if (!message.isEmpty())
        m_error = message;
    disconnect();
    return Outcome::Failed;
}

MobileTransfer::Outcome MobileTransfer::cancel()
{
    CBDebugger::addDebug(u"Canceling during transfer"_s);
    disconnect();
    return Outcome::Cancelled;
}

MobileTransfer::Outcome MobileTransfer::uploadData(const QString& archivePath,
                                                   CBMobileDeviceUploadDelegate* delegate)
{
    if (!isConnected())
        return fail(u"The mobile app is not connected."_s);
    // readLine() polls this member while waiting for the verdict, so it must be the delegate of
    // this upload, not the one given to connect().
    m_delegate = delegate;
    QFile archive(archivePath);
    if (!archive.open(QIODevice::ReadOnly))
        return fail(u"The package %1 cannot be read: %2"_s.arg(archivePath, archive.errorString()));
    const qint64 size = archive.size();
    const QString digest = MD5DigestHex(archive);
    CBDebugger::addDebug(u"MD5 "_s + digest);
    // The digest is computed from the same open file, so sending has to start again from the
    // beginning.
    if (!archive.seek(0))
        return fail(u"The package %1 cannot be read."_s.arg(archivePath));

    bool cancelled = false;
    if (!writeAll(headerLine(size, digest), delegate, &cancelled))
        return cancelled ? cancel() : fail({});

    qint64 sent = 0;
    while (sent < size) {
        // Never reads past the size announced in the header, even if the file grows: 20000 bytes
        // go out as 8192, 8192 and 3616. A file that shrinks yields an empty chunk and fails the
        // upload.
        const QByteArray chunk = archive.read(std::min(kChunk, size - sent));
        if (chunk.isEmpty())
            return fail(
                u"The package %1 cannot be read: %2"_s.arg(archivePath, archive.errorString()));
        if (!writeAll(chunk, delegate, &cancelled))
            return cancelled ? cancel() : fail({});
        sent += chunk.size();
        // Counts bytes handed to the socket, so 100 percent can show while the last ones are still
        // queued.
        if (delegate)
            delegate->setProgress(float(double(sent) / double(size) * 100.0),
                                  u"Sending collection"_s);
        CBDebugger::addDebug(u"Bytes written %1"_s.arg(sent));
    }
    archive.close();
    // Everything must have left before the verdict can come.
    const Wait drained = waitForRoom(delegate, 0);
    if (drained == Wait::Cancelled)
        return cancel();
    if (drained == Wait::Failed)
        return fail({});
    const std::optional<QByteArray> verdict = readLine(m_timeouts.verdict, "verdict");
    // readLine() returns nothing for a cancel as well as for a failure; m_cancelled tells them
    // apart.
    if (!verdict && m_cancelled)
        return cancel();
    disconnect();
    if (!verdict)
        return Outcome::Failed;
    // The comparison is case-sensitive: "ok\n" passes, "OK" does not.
    if (QString::fromUtf8(*verdict).trimmed() != "ok"_L1) {
        m_error = u"The mobile app did not accept the collection (it answered \"%1\")."_s.arg(
            QString::fromUtf8(*verdict).trimmed().left(100));
        return Outcome::Failed;
    }
    return Outcome::Succeeded;
}

} // namespace cv::exchange
