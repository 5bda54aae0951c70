#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace cv
{

namespace model
{
class CBCollectible;
}

// The image wells of the edit window: until the edit is committed the window keeps only a path
// per image. A path in the temporary folder (a dropped picture) is copied into the image folder
// on save, as is every path when the settings say so; other paths are linked. In multiple edit an
// untouched well holds "" and leaves the items' images alone, a cleared one holds no path and
// removes them. The temporary pictures are this object's own and go when it is told or
// destroyed.
class CoverWells
{
public:
    // Well tags, as the wells and their buttons carry them.
    enum Tag { Front = 1, Back = 2, PreviewArt = 3, MoviePoster = 4, Backdrop = 5 };
    enum class DropAction { Link, Copy, Ask };
    // The buttons of the drop question.
    static constexpr int kCopyButton = 1;
    static constexpr int kLinkButton = 2;

    // `imageFolder` is where bare file names lie; `tags` the wells the window has; pictures
    // inside `temporaryRoot` (the system's temporary folder unless given) are fresh ones.
    CoverWells(QString imageFolder, QList<int> tags, QString temporaryRoot = {});
    ~CoverWells();

    // The items' images into the wells: their paths in single edit, "" (untouched) in multiple.
    void load(const QList<model::CBCollectible*>& items);

    std::optional<QString> path(int tag) const { return m_paths.value(tag); }
    void setCover(int tag, const std::optional<QString>& path);
    void clearCover(int tag);

    // What the well shows under and over the image.
    QString caption(int tag) const;
    QString message(int tag) const;
    // The file a path names: a bare name inside the image folder, "~" expanded; empty for none.
    QString location(int tag) const;
    QImage image(int tag) const;

    // One file dropped (or pasted) on a well, by the drop setting (1 copy, 2 link, else ask).
    DropAction dropFile(int tag, const QString& file, int dropSetting);
    bool hasPendingDrop() const { return !m_pendingFile.isEmpty(); }
    int pendingTag() const { return m_pendingTag; }
    // The user's answer to the drop question; the setting to store when "don't ask again" was
    // ticked.
    std::optional<int> answerPendingDrop(int button, bool dontAskAgain);
    // Image data dropped, pasted or read from a copied file: written as a temporary JPEG
    // (quality 50) that the well then names. False for no image or a failed write.
    bool processImageData(int tag, const QImage& image);

    // Every well into every item (see the class comment). `saveImageIn` is the setting that
    // copies every file on save when 1.
    void save(const QList<model::CBCollectible*>& items, int saveImageIn) const;
    // Removes the temporary pictures (after save and on Cancel).
    void discardTemporaryFiles();
    QStringList temporaryFiles() const { return m_temporary; }

    // How the cover image search runs for a well: the "imagetype" parameter, whether the server
    // is told of the used picture, and whether the item's additional keywords join.
    struct SearchSetup {
        QString imageType;
        bool notifyServer = false;
        bool additionalKeywords = false;
    };
    static std::optional<SearchSetup> searchSetup(int tag);
    // The item key a well's image is stored under.
    static QString itemKey(int tag);

private:
    bool hasWell(int tag) const { return m_tags.contains(tag); }
    bool isTemporary(const QString& path) const;

    QString m_imageFolder;
    QString m_temporaryRoot;
    QList<int> m_tags;
    bool m_multiple = false;
    QHash<int, std::optional<QString>> m_paths;
    QString m_pendingFile;
    int m_pendingTag = 0;
    std::unique_ptr<QTemporaryDir> m_temporaryDir;
    QStringList m_temporary;
};

} // namespace cv
