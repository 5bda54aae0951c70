#include "document/PackageLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace cv::document
{

namespace
{

int openFolder(const QString& folder)
{
    // Close-on-exec: a program started from here must not keep the database marked open.
    return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

std::unique_ptr<PackageLock> PackageLock::acquire(const QString& folder)
{
    const int descriptor = openFolder(folder);
    if (descriptor < 0)
        return nullptr;
    int rc = 0;
    do {
        rc = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<PackageLock>(new PackageLock(descriptor));
}

bool PackageLock::isHeld(const QString& folder)
{
    const int descriptor = openFolder(folder);
    if (descriptor < 0)
        return false;
    // A shared lock is refused only while someone holds the lock; closing lets go of ours.
    const bool held = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(descriptor);
    return held;
}

PackageLock::PackageLock(int descriptor)
    : m_descriptor(descriptor)
{
}

PackageLock::~PackageLock()
{
    ::flock(m_descriptor, LOCK_UN);
    ::close(m_descriptor);
}

} // namespace cv::document
