#include "foundation/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cv
{

namespace
{

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }

private:
    int m_fd;
};

RegularFileRead failure(RegularFileRead::Status status, const QString& message)
{
    RegularFileRead result;
    result.status = status;
    result.message = message;
    return result;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

RegularFileRead readRegularFile(const QString& path, qint64 maxBytes)
{
    using Status = RegularFileRead::Status;

    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; the descriptor is checked
    // before any read, so the flag never affects a regular file's content.
    const FileDescriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        const int error = errno;
        return failure(error == ENOENT ? Status::Missing : Status::Unreadable,
                       QStringLiteral("Cannot open %1: %2").arg(path, systemError(error)));
    }

    // Checked on the open descriptor, so the file cannot be swapped between check and read.
    struct stat info {
    };
    if (::fstat(fd.get(), &info) != 0)
        return failure(Status::Unreadable,
                       QStringLiteral("Cannot examine %1: %2").arg(path, systemError(errno)));
    if (!S_ISREG(info.st_mode))
        return failure(Status::NotRegular, QStringLiteral("%1 is not a regular file").arg(path));
    if (info.st_size > maxBytes)
        return failure(Status::TooLarge,
                       QStringLiteral("%1 has %2 bytes, more than the limit of %3")
                           .arg(path)
                           .arg(info.st_size)
                           .arg(maxBytes));

    // One byte more than the size found, to notice a file that grew while it was read.
    RegularFileRead result;
    result.bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype filled = 0;
    while (filled < result.bytes.size()) {
        const ssize_t count =
            ::read(fd.get(), result.bytes.data() + filled, size_t(result.bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failure(Status::Unreadable,
                           QStringLiteral("Cannot read %1: %2").arg(path, systemError(errno)));
        if (count == 0)
            break;
        filled += count;
    }
    if (filled > info.st_size)
        return failure(Status::Unreadable,
                       QStringLiteral("%1 changed while it was read").arg(path));
    result.bytes.truncate(filled);
    return result;
}

} // namespace cv
