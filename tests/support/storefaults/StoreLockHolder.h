#pragma once

#include <QProcess>
#include <QString>

namespace cv::test
{

// Another process holding the write lock of a store (BEGIN IMMEDIATE) from start() until
// release() or the end of the object.
class StoreLockHolder
{
public:
    explicit StoreLockHolder(QString storePath);
    ~StoreLockHolder();
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

    // Starts the process and waits until it holds the lock; false, with problem(), when it could
    // not take it.
    bool start();
    // Lets go of the lock and waits for the process to end.
    bool release();
    QString problem() const { return m_problem; }

private:
    QString m_storePath;
    QProcess m_process;
    QString m_problem;
};

} // namespace cv::test
