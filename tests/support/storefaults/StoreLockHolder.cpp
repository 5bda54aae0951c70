/*
 * Takes a store's write lock in a child process and steers it through its pipes. start() blocks
 * until the child reports the lock on its output; release() then sends a newline, closes the input
 * and waits for the exit.
 */
#include "support/storefaults/StoreLockHolder.h"

namespace cv::test
{

StoreLockHolder::StoreLockHolder(QString storePath)
    : m_storePath(std::move(storePath))
{
}

StoreLockHolder::~StoreLockHolder()
{
    release();
}

bool StoreLockHolder::start()
{
    m_process.start(QStringLiteral(CV_STORE_LOCK_HOLDER), {m_storePath});
    if (!m_process.waitForStarted(10000)) {
        m_problem = m_process.errorString();
        return false;
    }
    while (!m_process.canReadLine()) {
        // The child waits up to 10 s for a busy store, so 15 s lets its own error message arrive
        // first.
        if (!m_process.waitForReadyRead(15000)) {
            m_problem = QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
    }
    const QByteArray line = m_process.readLine().trimmed();
    if (line != "locked") {
        m_problem = QString::fromUtf8(line + m_process.readAllStandardError());
        return false;
    }
    return true;
}

bool StoreLockHolder::release()
{
    // Covers a child that never started or has already ended, as when the destructor follows an
    // explicit release().
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.write("\n");
    m_process.closeWriteChannel();
    if (m_process.waitForFinished(10000))
        return m_process.exitCode() == 0;
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

} // namespace cv::test
