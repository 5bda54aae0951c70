#pragma once

#include <QStringList>

namespace cv::document
{
class UserDefaults;
}

// The databases opened lately, newest first, kept in the user defaults for File > Open Recent.
namespace cv::app::RecentDocuments
{

inline constexpr int kMaximum = 10;

// The stored paths, without those that are gone from the disk.
QStringList paths(const document::UserDefaults& defaults);
// Puts `path` first, dropping an older mention of it and the oldest beyond the maximum.
void add(document::UserDefaults& defaults, const QString& path);
void clear(document::UserDefaults& defaults);

} // namespace cv::app::RecentDocuments
