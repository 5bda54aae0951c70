/*
 * Plays the receiving side of a package transfer over TCP, with the script choosing where it
 * departs from the normal exchange. FakeMobileApp lives on the test's thread and passes work to a
 * Worker on m_thread, which owns the server and the sockets. There accept() resets the state for a
 * new connection, and consume() collects bytes until header and body are complete, then unpacks a
 * good body and answers. The test reads results as copies taken under a mutex.
 */
#include "support/mobile/FakeMobileApp.h"

#include "foundation/MD5.h"
#include "foundation/ThreadMail.h"
#include "foundation/ZipArchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace cv::test
{

// Apart from the two locked getters and the posting release(), its methods run on the worker
// thread, so the socket state needs no lock.
class FakeMobileApp::Worker : public QObject
{
public:
    Worker(Script script, QString unzipFolder)
        : m_script(script)
        , m_unzipFolder(std::move(unzipFolder))
    {
    }

    quint16 listen()
    {
        // Created here and not in the constructor, which runs on the test's thread: the server
        // must belong to the thread that serves it.
        m_server = new QTcpServer(this);
        m_server->listen(QHostAddress::LocalHost, 0);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
        return m_server->serverPort();
    }

    void release()
    {
        sendToThreadOf(this, [this] {
            m_released = true;
            // With unread data filling the one-byte read buffer, no new readyRead would arrive, so
            // reading is restarted by hand.
            if (m_socket)
                consume();
        });
    }

    Received received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    QString unpacked() const
    {
        std::lock_guard lock(m_mutex);
        return m_unpacked;
    }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            {
                std::lock_guard lock(m_mutex);
                m_received = Received{};
                // The running count lives outside Received, which starts afresh with each
                // connection.
                m_received.connections = ++m_connections;
            }
            m_socket = socket;
            m_buffer.clear();
            m_answered = false;
            if (m_script == Script::SlowReader)
                socket->setReadBufferSize(1); // the system's buffers fill, then the client waits
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                // A newer connection replaces the current one; data on the older socket is then
                // ignored.
                if (socket == m_socket)
                    consume();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                if (m_answered) {
                    std::lock_guard lock(m_mutex);
                    m_received.clientClosedAfterVerdict = true;
                }
                socket->deleteLater();
                if (socket == m_socket)
                    m_socket = nullptr;
            });
            if (m_script != Script::NoGreeting)
                socket->write("hello pelmora 1\n");
        }
    }

    void consume()
    {
        // The header is still read, then the body is left in the socket until release().
        if (m_script == Script::SlowReader && !m_released && !m_header.isEmpty())
            return;
        m_buffer += m_socket->readAll();
        std::unique_lock lock(m_mutex);
        // A declared size of -1 means the header is still awaited. It may come in pieces, so
        // m_buffer keeps them until the line feed.
        if (m_received.declaredSize < 0) {
            const qsizetype end = m_buffer.indexOf('\n');
            if (end < 0)
                return;
            m_received.header = m_buffer.left(end + 1);
            m_header = m_received.header;
            // Trimming drops the space and line feed after the MD5; "file 10 <md5> \n" then splits
            // into exactly three parts.
            const QList<QByteArray> parts = m_received.header.trimmed().split(' ');
            if (parts.size() != 3 || parts[0] != "file") {
                lock.unlock();
                answer("error\n");
                return;
            }
            m_received.declaredSize = parts[1].toLongLong();
            m_received.declaredMd5 = QString::fromLatin1(parts[2]);
            m_buffer.remove(0, end + 1);
        }
        if (m_script == Script::CloseMidBody && !m_buffer.isEmpty()) {
            // Unlocked first because abort() emits disconnected at once, and that handler may take
            // the same non-recursive mutex.
            lock.unlock();
            m_socket->abort();
            return;
        }
        // Takes no more than the declared size. With 10 declared, chunks of 4 and 8 bytes add 4
        // and then 6, and 2 stay in m_buffer. A declared size of 0 goes straight on to the
        // verdict.
        const qint64 wanted = m_received.declaredSize - m_received.body.size();
        m_received.body += m_buffer.left(wanted);
        m_buffer.remove(0, std::min<qint64>(wanted, m_buffer.size()));
        if (m_received.body.size() < m_received.declaredSize || m_answered)
            return;
        m_received.md5Matched = MD5DigestHex(m_received.body) == m_received.declaredMd5;
        const bool good = m_received.md5Matched;
        const QByteArray body = m_received.body;
        // unpack() locks the mutex itself, so it must be free by now. The body copy is used from
        // here on.
        lock.unlock();
        if (good)
            unpack(body);
        switch (m_script) {
        case Script::UpperCaseOk:
            answer("OK\n");
            break;
        case Script::NoVerdict:
            // Marked as answered though nothing is sent, so the client's closing still satisfies
            // waitForClientClose().
            m_answered = true;
            break;
        case Script::VerdictInTwoWrites:
            answer(" o");
            QTimer::singleShot(150, this, [this] {
                // The client may have closed during the pause, which sets m_socket to null.
                if (m_socket)
                    m_socket->write("k\n");
            });
            break;
        default:
            answer(good ? " ok\n" : "error\n");
        }
    }

    void answer(const QByteArray& text)
    {
        m_answered = true;
        m_socket->write(text);
        m_socket->flush();
    }

    void unpack(const QByteArray& body)
    {
        if (m_unzipFolder.isEmpty() || body.isEmpty())
            return;
        QDir().mkpath(m_unzipFolder);
        const QString zip = m_unzipFolder + u"/received.zip"_s;
        QFile file(zip);
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
            return;
        // Closing writes out buffered bytes before the archive is read back.
        file.close();
        // A fresh folder per package keeps earlier results intact; m_unpacked moves on only after
        // a successful extraction.
        const QString target =
            m_unzipFolder + u"/unpacked-"_s + QUuid::createUuid().toString(QUuid::Id128);
        if (extractZipArchive(zip, target).ok()) {
            std::lock_guard lock(m_mutex);
            m_unpacked = target;
        }
    }

    const Script m_script;
    const QString m_unzipFolder;
    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_buffer;
    QByteArray m_header;
    bool m_answered = false;
    bool m_released = false;
    int m_connections = 0;
    // Guards m_received and m_unpacked, which the test's thread reads while the worker writes.
    mutable std::mutex m_mutex;
    Received m_received;
    QString m_unpacked;
};

void FakeMobileApp::runOnWorker(const std::function<void()>& work)
{
    sendToThreadOf(m_worker, work, ThreadMailMode::Waiting);
}

FakeMobileApp::FakeMobileApp(Script script, QString unzipFolder)
{
    m_worker = new Worker(script, std::move(unzipFolder));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // Waits for the listen, so port() is set once the constructor returns.
    runOnWorker([this] { m_port = m_worker->listen(); });
}

FakeMobileApp::~FakeMobileApp()
{
    // The worker and its sockets must be destroyed on their own thread, while its event loop still
    // runs to take the work; only then may the thread quit.
    runOnWorker([this] { delete m_worker; });
    m_thread.quit();
    m_thread.wait();
}

void FakeMobileApp::release()
{
    m_worker->release();
}

FakeMobileApp::Received FakeMobileApp::received() const
{
    return m_worker->received();
}

QString FakeMobileApp::unpackedFolder() const
{
    return m_worker->unpacked();
}

// Polls every 10 ms with a fresh copy. A connection accepted meanwhile resets the flag.
bool FakeMobileApp::waitForClientClose() const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        if (received().clientClosedAfterVerdict)
            return true;
        QThread::msleep(10);
    }
    return false;
}

} // namespace cv::test
