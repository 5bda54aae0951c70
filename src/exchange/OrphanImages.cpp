#include "exchange/OrphanImages.h"

#include "exchange/CanonicalPaths.h"

#include "model/core/ModelEnvironment.h"
#include "model/core/Object.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/ImageAttributes.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <functional>

namespace cv::exchange
{

namespace
{

const QStringList kImageSuffixes{QStringLiteral("jpg"), QStringLiteral("png"),
                                 QStringLiteral("gif"), QStringLiteral("bmp"),
                                 QStringLiteral("tiff")};

model::CoverFiles coverFilesOf(model::Context& context)
{
    if (const model::ModelEnvironment* environment = context.environment())
        return model::CoverFiles(model::coverFolderSettings(*environment));
    return model::CoverFiles({});
}

QString expanded(QString path)
{
    if (path.startsWith(QLatin1String("~/")) || path == QLatin1String("~"))
        path = QDir::homePath() + path.mid(1);
    return path;
}

} // namespace

QString CBOrphanImageItem::fileName() const
{
    return QFileInfo(fullPath).fileName();
}

QString megabytes(double size)
{
    return QString::asprintf("%.02f MB", size);
}

OrphanImages::OrphanImages(model::Context& context, const CBApplicationDelegate& registry)
    : m_context(context)
    , m_registry(registry)
{
}

QString OrphanImages::directoryPath() const
{
    return expanded(coverFilesOf(m_context).targetFolder().path);
}

bool OrphanImages::isExternal() const
{
    return !coverFilesOf(m_context).targetFolder().isInternal;
}

void OrphanImages::forEachReference(const std::function<void(const QString&)>& visit) const
{
    const model::CoverFiles files = coverFilesOf(m_context);
    const auto each = [this](const QString& entity, const std::function<void(model::Object&)>& f) {
        model::FetchRequest request;
        request.entityName = entity;
        for (model::Object* object : m_context.fetch(request).objects)
            f(*object);
    };
    // Every image attribute of every entity, as the model lists them: a value image, a person's
    // portrait, a series' backdrop and a story's cover are in use as much as an item's cover.
    // The records of an entity are fetched once for all its attributes.
    const std::vector<model::EntityImageKey> images = model::entityImageKeys(m_context.classes());
    for (auto first = images.begin(); first != images.end();) {
        const auto last = std::find_if(first, images.end(), [&](const model::EntityImageKey& key) {
            return key.entity != first->entity;
        });
        each(first->entity, [&](model::Object& record) {
            for (auto image = first; image != last; ++image)
                if (record.respondsTo(image->key))
                    if (const QString stored = record.valueForKey(image->key).toString();
                        !stored.isEmpty())
                        if (const QString location = files.location(stored); !location.isEmpty())
                            visit(location);
        });
        first = last;
    }
    // A local link may name an image file in the folder: that file is in use too.
    each(QStringLiteral("LocalLink"), [&](model::Object& link) {
        QString url = link.valueForKey(u"URL").toString();
        if (url.startsWith(QLatin1String("file://")))
            url = QUrl(url).toLocalFile();
        if (!url.isEmpty())
            visit(expanded(url));
    });
}

std::vector<CBOrphanImageItem> OrphanImages::scan(const std::function<void(double)>& progress) const
{
    std::vector<CBOrphanImageItem> items;
    const QString folder = directoryPath();
    if (folder.isEmpty())
        return items;
    const bool external = isExternal();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    // The folder's images by their canonical paths, then every reference resolved the same way
    // and matched against them: a file is in use when some record names exactly its path.
    CanonicalPaths canonical;
    std::vector<QString> keys(std::size_t(entries.size()));
    QSet<QString> images;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QFileInfo& entry = entries[i];
        if (!kImageSuffixes.contains(entry.suffix()) || !entry.isFile())
            continue;
        keys[std::size_t(i)] = canonical.of(entry.filePath());
        images.insert(keys[std::size_t(i)]);
    }
    QSet<QString> used;
    if (!images.isEmpty())
        forEachReference([&](const QString& location) {
            if (QString path = canonical.of(location); images.contains(path))
                used.insert(std::move(path));
        });
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (progress && i % 20 == 0)
            progress(double(i) / double(entries.size()));
        const QString& key = keys[std::size_t(i)];
        if (key.isEmpty() || used.contains(key))
            continue;
        const QFileInfo& entry = entries[i];
        CBOrphanImageItem item;
        item.fullPath = entry.filePath();
        item.path = external ? entry.filePath() : entry.fileName();
        item.size = double(entry.size()) / 1'000'000.0;
        items.push_back(item);
    }
    if (progress)
        progress(1.0);
    return items;
}

bool OrphanImages::keepForBackups(const CBOrphanImageItem& item) const
{
    const model::ModelEnvironment* environment = m_context.environment();
    model::RemovedCoverKeeper* keeper = environment ? environment->removedCoverKeeper() : nullptr;
    if (!keeper)
        return true;
    QFile file(item.fullPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo info(item.fullPath);
    // Stored as a record of an earlier copy would name it: a bare name inside, a path outside.
    const model::CoverRemoval removal{isExternal() ? item.fullPath : info.fileName(), item.fullPath,
                                      info.absolutePath()};
    return keeper->keepContent(removal, file.readAll());
}

QStringList OrphanImages::removeImages(std::vector<CBOrphanImageItem>& items) const
{
    QStringList failed;
    std::vector<CBOrphanImageItem> kept;
    for (CBOrphanImageItem& item : items) {
        // A backup may name the file: it goes to the Trash only once its content waits beside
        // the backups, since emptying the Trash would lose it while a restore still needs it.
        if (item.isChecked && keepForBackups(item) && QFile::moveToTrash(item.fullPath))
            continue;
        if (item.isChecked)
            failed << item.fileName();
        kept.push_back(item);
    }
    items = std::move(kept);
    return failed;
}

QString OrphanImages::countLabel(const std::vector<CBOrphanImageItem>& items)
{
    int checked = 0;
    for (const CBOrphanImageItem& item : items)
        checked += item.isChecked ? 1 : 0;
    return QStringLiteral("%1 of %2 images").arg(checked).arg(items.size());
}

QString OrphanImages::sizeLabel(const std::vector<CBOrphanImageItem>& items)
{
    double checked = 0;
    double all = 0;
    for (const CBOrphanImageItem& item : items) {
        all += item.size;
        if (item.isChecked)
            checked += item.size;
    }
    return QString::asprintf("%.02f MB of %.02f MB", checked, all);
}

} // namespace cv::exchange
