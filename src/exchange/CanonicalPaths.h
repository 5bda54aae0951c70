#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace cv::exchange
{

// The canonical paths of many files, looked up on disk once per folder instead of once per file:
// a collection names its covers by the hundred thousand, nearly all in one or two folders, and
// resolving each of them with the file system takes seconds. A file named through a link,
// "./", ".." or a linked folder gets the path its target has; a file that is itself a link is
// followed on its own. A path whose folder does not exist keeps its cleaned absolute text.
class CanonicalPaths
{
public:
    // `path`: absolute, or relative to the working folder.
    QString of(const QString& path);

private:
    struct Folder {
        QString canonical;   // empty when the folder does not exist
        QSet<QString> links; // the names in it that are links
        bool listed = false; // false: its names could not be read, each file is resolved alone
    };

    const Folder& folder(const QString& path);

    QHash<QString, Folder> m_folders;
};

} // namespace cv::exchange
