#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QThread>

#include <functional>
#include <mutex>

namespace cv::test
{

// The mobile app's receiving end on 127.0.0.1 (port 0: the system picks one), on a thread of its
// own so that a client blocking on the test's thread can still be answered. Per connection: a
// greeting line, the header "file <size> <md5> ", exactly <size> bytes, the MD5 checked, then
// "ok\n" or "error\n". The received package is kept and unzipped for the test.
class FakeMobileApp
{
public:
    enum class Script {
        Normal,
        NoGreeting,         // never greets
        SlowReader,         // greets, then stops reading until release() is called
        CloseMidBody,       // closes the connection after the first body bytes
        UpperCaseOk,        // answers "OK\n"
        VerdictInTwoWrites, // " o", a pause, "k\n"
        NoVerdict,          // takes the body and never answers
    };

    struct Received {
        QByteArray header; // the header line as sent, line feed included
        qint64 declaredSize = -1;
        QString declaredMd5;
        QByteArray body;
        bool md5Matched = false;
        bool clientClosedAfterVerdict = false;
        int connections = 0;
    };

    explicit FakeMobileApp(Script script = Script::Normal, QString unzipFolder = {});
    ~FakeMobileApp();
    FakeMobileApp(const FakeMobileApp&) = delete;
    FakeMobileApp& operator=(const FakeMobileApp&) = delete;

    QHostAddress address() const { return QHostAddress::LocalHost; }
    quint16 port() const { return m_port; }
    // Lets a SlowReader read again.
    void release();

    Received received() const;
    // Where the last good package was unpacked (empty until one arrived intact).
    QString unpackedFolder() const;
    // Waits (up to two seconds) until the client has closed the connection after the verdict.
    bool waitForClientClose() const;

private:
    class Worker;

    // Runs `work` on the fake's own thread and waits for it.
    void runOnWorker(const std::function<void()>& work);

    QThread m_thread;
    Worker* m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace cv::test
