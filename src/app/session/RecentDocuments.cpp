/*
 * Keeps the list as one array in the user defaults, which each call reads afresh; no copy is held
 * in memory.
 */
#include "app/session/RecentDocuments.h"

#include "app/lifecycle/AppKeys.h"
#include "document/UserDefaults.h"

#include <QFileInfo>

namespace cv::app::RecentDocuments
{

namespace
{

// Skips empty entries and keeps the first of any duplicates, so A, B, A reads as A, B.
QStringList stored(const document::UserDefaults& defaults)
{
    QStringList list;
    for (const QVariant& value : defaults.arrayValue(QLatin1String(AppKeys::kRecentDocuments))) {
        const QString path = value.toString();
        if (!path.isEmpty() && !list.contains(path))
            list.append(path);
    }
    return list;
}

} // namespace

QStringList paths(const document::UserDefaults& defaults)
{
    QStringList list = stored(defaults);
    // A package is a directory, so a plain file is left out too. The stored list itself is not
    // changed.
    list.removeIf([](const QString& path) { return !QFileInfo(path).isDir(); });
    return list;
}

void add(document::UserDefaults& defaults, const QString& path)
{
    QStringList list = stored(defaults);
    list.removeAll(path);
    list.prepend(path);
    // An eleventh path makes the list one too long, and the last, oldest one goes.
    while (list.size() > kMaximum)
        list.removeLast();
    defaults.setValue(QLatin1String(AppKeys::kRecentDocuments), QVariant(list).toList());
}

void clear(document::UserDefaults& defaults)
{
    defaults.remove(QLatin1String(AppKeys::kRecentDocuments));
}

} // namespace cv::app::RecentDocuments
