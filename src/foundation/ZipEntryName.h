#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace cv::zipdetail
{

// An entry name split into the components it would create on disk.
struct ZipEntryPath {
    QStringList components; // never empty, no component is "", "." or ".."
    bool isFolder = false;  // the name ended with '/'
    QString error;          // why the name is unsafe; empty when it is usable

    bool ok() const { return error.isEmpty(); }
    QString relativePath() const { return components.join(QLatin1Char('/')); }
};

// Checks a name from an archive or for one. Only plain relative names survive: whatever a
// name could do beyond naming a file below the destination is an error, not something to
// repair, because a repaired name could collide with another entry.
ZipEntryPath parseZipEntryName(const QString& name);

// The paths the entries of one archive occupy. A second claim on a path fails when a file
// would meet a file or a folder of the same path, or a folder is named twice: on disk one
// entry would silently replace or break the other.
class ZipEntryClaims
{
public:
    bool claim(const ZipEntryPath& path);

private:
    QSet<QString> m_files;
    QSet<QString> m_folders;       // every folder an entry needs, named or implied
    QSet<QString> m_folderEntries; // folders named by an entry of their own
};

} // namespace cv::zipdetail
