/*
 * Splits a path at its last slash, takes the folder's canonical path from a cache and puts the
 * name back on, so a plain file needs no lookup of its own. Links and folders that cannot be
 * listed go through resolvedAlone(). Cached folders are not read again, so later changes on disk
 * go unnoticed by the same object.
 */
#include "exchange/CanonicalPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace cv::exchange
{

namespace
{

// One file resolved on its own: what the file system says, else the cleaned text.
QString resolvedAlone(const QString& absolute)
{
    const QString resolved = QFileInfo(absolute).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(absolute) : resolved;
}

} // namespace

QString CanonicalPaths::of(const QString& path)
{
    const QString absolute = QDir::isAbsolutePath(path) ? path : QFileInfo(path).absoluteFilePath();
    const qsizetype slash = absolute.lastIndexOf(u'/');
    const QString name = absolute.mid(slash + 1);
    // Such names cannot be joined to a folder: "/a/b/" leaves an empty name, and ".." means
    // another folder.
    if (slash < 0 || name.isEmpty() || name == u"." || name == u"..")
        return resolvedAlone(absolute);
    const Folder& parent = folder(slash == 0 ? QStringLiteral("/") : absolute.left(slash));
    if (parent.canonical.isEmpty())
        return QDir::cleanPath(absolute);
    if (!parent.listed || parent.links.contains(name))
        return resolvedAlone(absolute);
    // With /covers linked to /data, "/covers/a.jpg" gives "/data/a.jpg", whether or not the file
    // exists. The root is handled apart to avoid "//a.jpg".
    return parent.canonical == u"/" ? u'/' + name : parent.canonical + u'/' + name;
}

// The reference points into the hash and is good only until the next insertion.
const CanonicalPaths::Folder& CanonicalPaths::folder(const QString& path)
{
    const auto known = m_folders.constFind(path);
    if (known != m_folders.cend())
        return *known;
    Folder folder;
    folder.canonical = QFileInfo(path).canonicalFilePath();
    if (!folder.canonical.isEmpty() && QFileInfo(folder.canonical).isReadable()) {
        // The listing tells links from files by the directory entry, without a look per file.
        QDirIterator entries(folder.canonical,
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (entries.hasNext()) {
            const QFileInfo entry = entries.nextFileInfo();
            if (entry.isSymLink())
                folder.links.insert(entry.fileName());
        }
        folder.listed = true;
    }
    return *m_folders.insert(path, std::move(folder));
}

} // namespace cv::exchange
