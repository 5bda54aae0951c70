#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

// Settings files hold one property-list dictionary. A file that cannot be read as one is never
// written over: it is renamed aside so that the user (or support) can still recover what it held.
namespace cv::document::DictionaryFile
{

struct Load {
    enum class Status {
        Read,      // the file held a dictionary
        Missing,   // there was no file
        KeptAside, // the file was unreadable and now lies at `asidePath`
        Stuck,     // the file was unreadable and could not be moved; it must not be written over
    };
    Status status = Status::Missing;
    QVariantMap dictionary;
    QString asidePath;
    QString problem; // why the file was not read, for the log and for messages
};

// "<path>.corrupt-<yyyyMMdd-HHmmss>" in UTC, with "-2", "-3" ... when that name is taken.
QString asidePath(const QString& path, const QDateTime& now);

// Reads the dictionary at `path`; an unreadable file is moved to asidePath(path, now).
Load load(const QString& path, const QDateTime& now = QDateTime::currentDateTimeUtc());

// Writes the dictionary atomically; false when it cannot be written (the old file stays).
bool save(const QString& path, const QVariantMap& dictionary);

} // namespace cv::document::DictionaryFile
