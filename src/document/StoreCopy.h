#pragma once

#include <QString>

namespace cv::document::StoreCopy
{

// Copies the store file at `source` to `target` through SQLite's online backup API, over a
// read-only connection of its own, so that it may run on a worker while another connection of
// the process writes: the copy is one consistent snapshot. The copy is written beside `target`
// and renamed over it only when complete and sound (PRAGMA integrity_check), so `target` never
// holds a torn or damaged copy. False with the reason in `problem` otherwise.
bool copyFile(const QString& source, const QString& target, QString* problem);

// "ok" for a sound database file, else SQLite's first complaint (or why it could not be read).
// Reads the file as it is, leaving nothing beside it.
QString integrityCheck(const QString& path);

// The schema version a store file records in its header ("PRAGMA user_version"), read from the
// header as it lies, through SQLite without a lock; -1 when the file cannot be read. A journal
// beside the file is not looked at, so the answer may be older than the truth, never newer.
int recordedSchemaVersion(const QString& path);

} // namespace cv::document::StoreCopy
