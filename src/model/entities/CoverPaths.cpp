/*
 * Decides what a path text means and whether it stays within a folder. The containment tests
 * compare canonical paths, so links in the folders above a file are followed before anything is
 * compared, and a folder that does not exist contains nothing. decodedRecordPath can bring a "/"
 * out of "%2F", so a test for slashes or folders belongs after it.
 */
#include "model/entities/CoverPaths.h"

#include "foundation/EscapedStrings.h"

#include <QDir>
#include <QFileInfo>

namespace cv::model::CoverPaths
{

namespace
{

bool isDotName(QStringView name)
{
    return name == u"." || name == u"..";
}

// The canonical form of an existing folder; empty when there is none.
QString canonicalFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return {};
    return info.canonicalFilePath();
}

// A percent sign without two hex digits after it is a plain percent sign ("100%.jpg").
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString expandTilde(const QString& path)
{
    // mid(1) keeps the slash, so "~/Covers" becomes the home path plus "/Covers". A "~" followed
    // by any other character is left alone.
    if (path == u"~" || path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

bool isBareName(const QString& value)
{
    return !value.isEmpty() && !value.contains(u'/') && !isDotName(value);
}

bool isInsideFolder(const QString& path, const QString& folder)
{
    const QString root = canonicalFolder(expandTilde(folder));
    if (root.isEmpty())
        return false;
    const QFileInfo entry(expandTilde(path));
    if (entry.fileName().isEmpty() || isDotName(entry.fileName()))
        return false;
    // Just the parent is resolved, so the file itself need not exist, and a link in its place is
    // not followed; callers pair this with isRegularFile.
    const QString parent = canonicalFolder(entry.absolutePath());
    if (parent.isEmpty())
        return false;
    const QStringList rootParts = root.split(u'/', Qt::SkipEmptyParts);
    const QStringList parentParts = parent.split(u'/', Qt::SkipEmptyParts);
    if (parentParts.size() < rootParts.size())
        return false;
    // Comparing whole parts keeps "/a/covers2" from passing as inside "/a/covers", which a plain
    // text prefix would allow. Deeper subfolders count as inside.
    for (qsizetype i = 0; i < rootParts.size(); ++i) {
        if (parentParts[i] != rootParts[i])
            return false;
    }
    return true;
}

bool isRegularFile(const QString& path)
{
    const QFileInfo info(expandTilde(path));
    return !info.isSymLink() && info.isFile();
}

QString resolveFilePath(const QString& recordPath, const QString& folderPath)
{
    QString path = recordPath;
    path.replace(u'\\', u'/');
    // Only the last part of the recorded path is used: "C:\Covers\front.jpg" is looked up as
    // "front.jpg" directly in the folder.
    const QString name = path.section(u'/', -1);
    if (name.isEmpty() || isDotName(name))
        return {};
    const QDir folder(expandTilde(folderPath));
    const QString candidate = folder.filePath(name);
    // A symbolic link of that name could still lead out of the folder: only a regular file
    // that is really inside it is taken.
    const QFileInfo info(candidate);
    const QString inside = folder.canonicalPath() + u'/';
    if (!info.isFile() || !info.canonicalFilePath().startsWith(inside))
        return QLatin1String("");
    return candidate;
}

QString decodedRecordPath(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Works on bytes because one character may take several escapes: "%C3%A9" is a single letter
    // in UTF-8. "%41" gives 4 * 16 + 1 = 65, "A".
    const QByteArray bytes = text.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int high = i + 2 < bytes.size() ? hexValue(bytes[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(bytes[i + 2]) : -1;
        if (bytes[i] == '%' && low >= 0) {
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    return EscapedStrings::removeControlCharacters(QString::fromUtf8(decoded));
}

} // namespace cv::model::CoverPaths
