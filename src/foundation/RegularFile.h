#pragma once

#include <QByteArray>
#include <QString>

namespace cv
{

// The whole content of a file named by a reply, an import or a setting. Only regular files are
// read: a folder, a device such as /dev/zero or a pipe would never end or block the reader. The
// size is checked before anything is read, so an oversized file costs nothing.
struct RegularFileRead {
    enum class Status {
        Ok,
        Missing,    // nothing at the path
        NotRegular, // a folder, device, pipe or socket
        TooLarge,   // more than the caller's limit
        Unreadable, // no permission or a read error
    };

    Status status = Status::Ok;
    QByteArray bytes;
    QString message; // why it failed, naming the path; empty when Ok

    bool ok() const { return status == Status::Ok; }
};

// Reads at most maxBytes from the regular file at path (symbolic links are followed).
RegularFileRead readRegularFile(const QString& path, qint64 maxBytes);

} // namespace cv
