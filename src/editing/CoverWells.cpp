/*
 * Keeps one optional path per well tag in m_paths, and nothing reaches an item until save runs.
 * load fills the map, setCover and clearCover change it, and drops end there too, either directly
 * or through processImageData, which writes a JPEG before it sets the path. The display methods
 * read the same map, with m_multiple deciding how a missing or empty path is worded.
 * discardTemporaryFiles must come after save, because save hands the temporary files to the items.
 */
#include "editing/CoverWells.h"

#include "foundation/CBString.h"
#include "model/entities/CBCollectible.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QUuid>

namespace cv
{
namespace
{

// Only a lone "~" or a leading "~/" is expanded: "~/a.jpg" becomes the home path plus "/a.jpg",
// while "~bob/a.jpg" comes back unchanged.
QString expandTilde(const QString& path)
{
    if (path == u"~" || path.startsWith(u"~/"))
        return QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

CoverWells::CoverWells(QString imageFolder, QList<int> tags, QString temporaryRoot)
    : m_imageFolder(std::move(imageFolder))
    , m_temporaryRoot(temporaryRoot.isEmpty() ? QDir::tempPath() : std::move(temporaryRoot))
    , m_tags(std::move(tags))
{
}

CoverWells::~CoverWells()
{
    // Runs before the members go, so the listed files are removed first and QTemporaryDir then
    // deletes its own directory.
    discardTemporaryFiles();
}

// Tags 5, 6 and 7 share one key, so such wells read and write the same item value. An unknown tag
// gives a null string.
QString CoverWells::itemKey(int tag)
{
    switch (tag) {
    case Front:
        return QStringLiteral("FrontCover");
    case Back:
        return QStringLiteral("BackCover");
    case PreviewArt:
        return QStringLiteral("PreviewArt");
    case MoviePoster:
        return QStringLiteral("MoviePoster");
    case Backdrop:
    case 6:
    case 7:
        return QStringLiteral("Backdrop");
    default:
        return {};
    }
}

bool CoverWells::isTemporary(const QString& path) const
{
    // Canonical paths resolve symbolic links, so both sides compare in the same form. A folder
    // that does not exist gives an empty string and never matches.
    const QString temp = QDir(m_temporaryRoot).canonicalPath();
    const QString folder = QFileInfo(path).absoluteDir().canonicalPath();
    // The added slash keeps siblings out: with the root /tmp, the folder /tmp/a counts as inside
    // but /tmp2 does not.
    return !path.isEmpty() && !temp.isEmpty() && (folder == temp || folder.startsWith(temp + u'/'));
}

void CoverWells::load(const QList<model::CBCollectible*>& items)
{
    m_multiple = items.size() > 1;
    m_paths.clear();
    for (int tag : std::as_const(m_tags)) {
        // An empty list also lands here, but with m_multiple false, so its wells read "No image"
        // rather than "Multiple".
        if (m_multiple || items.isEmpty()) {
            m_paths.insert(tag, QString(""));
            continue;
        }
        const model::Value value = items.last()->valueForKey(itemKey(tag));
        m_paths.insert(tag, value.isNil() || value.toString().isEmpty()
                                ? std::nullopt
                                : std::optional<QString>(value.toString()));
    }
}

void CoverWells::setCover(int tag, const std::optional<QString>& path)
{
    // Unknown tags are ignored, so m_paths never gains a key outside m_tags.
    if (hasWell(tag))
        m_paths.insert(tag, path);
}

void CoverWells::clearCover(int tag)
{
    setCover(tag, std::nullopt);
}

QString CoverWells::location(int tag) const
{
    const std::optional<QString> path = m_paths.value(tag);
    if (!path || path->isEmpty())
        return {};
    const QString expanded = expandTilde(*path);
    // A bare file name lies in the database's image folder.
    if (!expanded.contains(u'/'))
        return QDir(m_imageFolder).filePath(expanded);
    return expanded;
}

QImage CoverWells::image(int tag) const
{
    const QString file = location(tag);
    // Decoded from disk at each call; a missing or unreadable file gives a null image, which
    // message relies on.
    return file.isEmpty() ? QImage() : QImageReader(file).read();
}

QString CoverWells::caption(int tag) const
{
    const std::optional<QString> path = m_paths.value(tag);
    if (!path)
        return m_multiple ? QStringLiteral("Clear") : QString("");
    if (path->isEmpty())
        return m_multiple ? QStringLiteral("Multiple") : QString("");
    return isTemporary(*path) ? QString("") : *path;
}

QString CoverWells::message(int tag) const
{
    const std::optional<QString> path = m_paths.value(tag);
    if (!path)
        return m_multiple ? QStringLiteral("Clear") : QStringLiteral("No image");
    if (path->isEmpty())
        return m_multiple ? QStringLiteral("Multiple") : QStringLiteral("No image");
    if (!image(tag).isNull())
        return QString("");
    return tag == Back ? QStringLiteral("Image does not exist") : QStringLiteral("No image");
}

CoverWells::DropAction CoverWells::dropFile(int tag, const QString& file, int dropSetting)
{
    if (dropSetting == 2) {
        setCover(tag, file);
        return DropAction::Link;
    }
    if (dropSetting == 1) {
        processImageData(tag, QImageReader(file).read());
        return DropAction::Copy;
    }
    m_pendingFile = file;
    m_pendingTag = tag;
    return DropAction::Ask;
}

std::optional<int> CoverWells::answerPendingDrop(int button, bool dontAskAgain)
{
    if (m_pendingFile.isEmpty())
        return std::nullopt;
    if (button == kLinkButton)
        setCover(m_pendingTag, m_pendingFile);
    else if (button == kCopyButton)
        processImageData(m_pendingTag, QImageReader(m_pendingFile).read());
    // Cleared for every answer, so a button other than copy or link abandons the drop.
    m_pendingFile.clear();
    m_pendingTag = 0;
    // The button numbers equal the settings dropFile takes, 1 for copy and 2 for link, so the
    // answer can be stored as the setting.
    if (dontAskAgain && (button == kCopyButton || button == kLinkButton))
        return button;
    return std::nullopt;
}

bool CoverWells::processImageData(int tag, const QImage& image)
{
    if (image.isNull() || !hasWell(tag))
        return false;
    // Created for the first picture and then reused. Each picture gets a UUID name, so a new one
    // does not overwrite a file another well still names.
    if (!m_temporaryDir)
        m_temporaryDir = std::make_unique<QTemporaryDir>(
            QDir(m_temporaryRoot).filePath(QStringLiteral("cv-cover-XXXXXX")));
    if (!m_temporaryDir->isValid())
        return false;
    const QString file = m_temporaryDir->filePath(
        QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    QImageWriter writer(file, "jpeg");
    writer.setQuality(50);
    if (!writer.write(image))
        return false;
    m_temporary.append(file);
    setCover(tag, file);
    return true;
}

void CoverWells::save(const QList<model::CBCollectible*>& items, int saveImageIn) const
{
    for (int tag : std::as_const(m_tags)) {
        const std::optional<QString> path = m_paths.value(tag);
        // Several items keep the images of a well nobody touched.
        if (m_multiple && path && CBString::isBlank(*path))
            continue;
        // A bare name lies in the image folder already.
        const bool copy = path && !path->isEmpty() && path->contains(u'/') &&
                          (isTemporary(*path) || saveImageIn == 1);
        // With saveImageIn 0, "/pics/a.jpg" is stored as it stands; with 1 it goes through
        // loadCoverFromFile. "a.jpg" is stored by name either way.
        for (model::CBCollectible* item : items) {
            if (copy)
                item->loadCoverFromFile(location(tag), tag);
            else
                item->setValueForKey(itemKey(tag), path ? model::Value(*path) : model::Value());
        }
    }
}

// The wells keep their paths, so one may name a removed file until it is set or loaded again.
void CoverWells::discardTemporaryFiles()
{
    for (const QString& file : std::as_const(m_temporary))
        QFile::remove(file);
    m_temporary.clear();
}

std::optional<CoverWells::SearchSetup> CoverWells::searchSetup(int tag)
{
    switch (tag) {
    case Front:
        return SearchSetup{{}, true, false};
    case Back:
        return SearchSetup{{}, false, false};
    case PreviewArt:
        return SearchSetup{QStringLiteral("previewart"), false, false};
    case MoviePoster:
        return SearchSetup{QStringLiteral("movieposter"), false, false};
    case Backdrop:
    case 6:
    case 7:
        return SearchSetup{QStringLiteral("backdrop"), false, true};
    default:
        return std::nullopt;
    }
}

} // namespace cv
