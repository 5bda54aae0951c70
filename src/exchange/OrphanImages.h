#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace cv
{
class CBApplicationDelegate;
}

namespace cv::model
{
class Context;
}

namespace cv::exchange
{

// One image file no record refers to.
struct CBOrphanImageItem {
    bool isChecked = false;
    QString path;     // as listed: the full path in an external folder, the bare name inside
    QString fullPath; // the file in the scanned folder
    double size = 0;  // decimal megabytes

    QString fileName() const;
};

// "%.02f MB"
QString megabytes(double size);

// Finds the image files of the database's current image folder that no record refers to, and
// moves the chosen ones to the Trash. References and files are compared as canonical paths, so
// a link, "./" or "~" in a stored value names the same file; the targets of local links count.
class OrphanImages
{
public:
    OrphanImages(model::Context& context, const CBApplicationDelegate& registry);

    // The folder scanned: the external folder when new images go there, else the internal one.
    QString directoryPath() const;
    bool isExternal() const;

    // Scans the folder; `progress` (0 to 1) is told every twentieth entry.
    std::vector<CBOrphanImageItem> scan(const std::function<void(double)>& progress = {}) const;

    // Moves the checked items' files to the Trash, each once its content is kept for the backups
    // that may name it (the document's keeper of removed covers); the items whose file went
    // leave `items`. Answers the names of the files that could not be kept or moved.
    QStringList removeImages(std::vector<CBOrphanImageItem>& items) const;

    static QString countLabel(const std::vector<CBOrphanImageItem>& items);
    static QString sizeLabel(const std::vector<CBOrphanImageItem>& items);

private:
    // Hands the file's content to the keeper of the document, when it has one.
    bool keepForBackups(const CBOrphanImageItem& item) const;
    // Every image and local file a record names, as a path ("~" expanded, a bare name joined to
    // the internal folder).
    void forEachReference(const std::function<void(const QString&)>& visit) const;

    model::Context& m_context;
    const CBApplicationDelegate& m_registry;
};

} // namespace cv::exchange
