/*
 * Moves image files in two phases. moveFileTo() copies one file, sets its record to the copy and
 * queues the source in m_sources; saveAndRemoveSources() then saves all the records together
 * before it deletes what is queued. needsMove() picks the links for this by comparing where a file
 * lies with where the setting sends new images.
 */
#include "exchange/ImageMove.h"

#include "model/core/ModelEnvironment.h"
#include "model/core/Object.h"
#include "model/entities/CoverFiles.h"
#include "model/store/Context.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace cv::exchange
{

namespace
{

// ~/Covers becomes the home folder plus /Covers, while ~name/Covers is left as it is.
QString expandTilde(const QString& path)
{
    if (path.startsWith(QLatin1String("~/")) || path == u"~")
        return QDir::homePath() + path.mid(1);
    return path;
}

// Sizes are compared first, which spares reading files that differ in length. A file that cannot
// be opened counts as different, so moveFileTo() takes a new name rather than reuse it.
bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (first.size() != second.size() || !first.open(QIODevice::ReadOnly) ||
        !second.open(QIODevice::ReadOnly))
        return false;
    while (!first.atEnd())
        if (first.read(1 << 16) != second.read(1 << 16))
            return false;
    return true;
}

// "name.jpg", then "name-1.jpg", "name-2.jpg" ... until no file has the name.
QString freeName(const QDir& folder, const QString& name)
{
    const QFileInfo info(name);
    // Only the last suffix is split off: a.b.jpg gives a.b-1.jpg, and cover without a suffix gives
    // cover-1.
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int i = 1;; ++i) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(base).arg(i).arg(suffix);
        if (!QFileInfo::exists(folder.filePath(candidate)))
            return candidate;
    }
}

} // namespace

ImageMove::ImageMove(model::Context& context, const CBApplicationDelegate& registry)
    : m_context(context)
    , m_registry(registry)
    , m_scan(context, registry)
{
}

QString ImageMove::destination() const
{
    const model::ModelEnvironment* environment = m_context.environment();
    if (!environment)
        return {};
    const model::CoverFolderSettings settings = model::coverFolderSettings(*environment);
    if (settings.saveImageIn == 2)
        return expandTilde(settings.externalFolder);
    return settings.internalFolder;
}

std::vector<CBFileLink> ImageMove::gather() const
{
    std::vector<CBFileLink> toMove;
    for (CBFileLink& link : candidates())
        if (needsMove(link))
            toMove.push_back(std::move(link));
    return toMove;
}

std::vector<CBFileLink> ImageMove::candidates() const
{
    return m_scan.imageLinks();
}

ReferenceReading ImageMove::readCandidates() const
{
    return ReferenceReading(m_scan, true);
}

bool ImageMove::needsMove(const CBFileLink& link) const
{
    // The application's own images (a value's default icon) are no file of the database.
    if (link.currentFolder.startsWith(u':') || !QFileInfo::exists(link.currentPath()))
        return false;
    const model::ModelEnvironment* environment = m_context.environment();
    const bool external = environment && model::coverFolderSettings(*environment).saveImageIn == 2;
    const bool isInternal =
        QDir::cleanPath(link.currentFolder) == QDir::cleanPath(m_scan.internalFolder());
    // True when new images go outside and this one lies inside, or the reverse. With the external
    // setting, an image in some other outside folder therefore stays where it is.
    return external == isInternal;
}

bool ImageMove::moveFileTo(CBFileLink& link, const QString& destination)
{
    if (!link.item || !link.item->respondsTo(link.setter) || destination.isEmpty())
        return false;
    const QDir folder(destination);
    if (!folder.exists() && !QDir().mkpath(destination))
        return false;
    const QString source = link.currentPath();
    QString name = link.currentFileName;
    QString target = folder.filePath(name);
    // Source and target may be one file, on some file systems even when the names differ in case;
    // queuing it for removal would delete the only copy.
    if (QString::compare(QDir::cleanPath(source), QDir::cleanPath(target), Qt::CaseInsensitive) ==
        0)
        return false;
    if (QFileInfo::exists(target) && !sameBytes(source, target)) {
        // Another image of that name is there already: it stays, and this one gets a new name.
        name = freeName(folder, name);
        target = folder.filePath(name);
    }
    // A target still there at this point has the same bytes and is used as it is. When two records
    // share one source, the second reuses the first's copy this way, which works because the
    // source is not deleted yet.
    if (!QFileInfo::exists(target) && !QFile::copy(source, target))
        return false;
    const bool internal = QDir::cleanPath(destination) == QDir::cleanPath(m_scan.internalFolder());
    // In the internal folder the record holds the bare file name, elsewhere the full path.
    link.item->setValueForKey(link.valueKey, model::Value(internal ? name : target));
    m_sources << source;
    return true;
}

bool ImageMove::saveAndRemoveSources(bool deleteOriginals, QString* error)
{
    if (m_context.hasChanges() && !m_context.save(error)) {
        // The queue is dropped after a failed save, so a later call cannot delete files the stored
        // records still name.
        m_sources.clear();
        return false;
    }
    if (deleteOriginals)
        for (const QString& source : std::as_const(m_sources))
            QFile::remove(source);
    m_sources.clear();
    return true;
}

QString ImageMove::summary(int moved)
{
    return QStringLiteral("%1 image%2 moved successfully.")
        .arg(moved)
        .arg(moved == 1 ? QString() : QStringLiteral("s"));
}

} // namespace cv::exchange
