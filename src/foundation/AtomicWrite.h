#pragma once

#include <QByteArray>
#include <QString>

namespace cv
{

// Replaces the file at `path` by `bytes` as one step: the bytes go to a temporary file beside it,
// every write and the final flush to disk are checked, and only a complete file is renamed over
// the old one. On a full disk or any other failure the old file stays as it was and the answer is
// false, with the reason in `problem`.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* problem = nullptr);

} // namespace cv
