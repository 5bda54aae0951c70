#pragma once

#include <QString>

// Path rules of the cover files. Stored values and paths read from imported records are not
// trusted: every test here works on canonical paths and refuses "." and "..".
namespace cv::model::CoverPaths
{

// "~" and "~/…" with the user's home folder; anything else unchanged.
QString expandTilde(const QString& path);

// True for a stored value that names a file of the internal image folder: one path component,
// not empty, not "." or "..".
bool isBareName(const QString& value);

// True when `path` lies inside `folder` (at any depth), compared component by component on
// canonical paths, so "~/Covers2/x" and "~/Covers/../x" are not inside "~/Covers". The folder must
// exist, and so must the path's parent folder; the path's last component is not resolved (a
// symbolic link inside the folder counts as inside), and must not be "." or "..". Both "~"
// expanded.
bool isInsideFolder(const QString& path, const QString& folder);

// True when the entry at `path` itself (a link is not followed) is a regular file.
bool isRegularFile(const QString& path);

// A file named by an imported record, looked up in the record's folder: backslashes count as
// folder separators and only the last component is used. That file's path when a regular file
// inside the folder is there (a link leading elsewhere is not), the empty text when not, null
// when the record path has no usable last component (empty,
// "." or "..").
QString resolveFilePath(const QString& recordPath, const QString& folderPath);

// The text of a cover element of an imported record as a path: percent escapes decoded as UTF-8
// (the writer escapes every byte outside ASCII, not only blanks, "#" and "%") and control
// characters removed; null for an empty text.
QString decodedRecordPath(const QString& text);

} // namespace cv::model::CoverPaths
