#include "exchange/OrphanImages.h"

#include "model/core/Object.h"
#include "model/entities/CoverFiles.h"
#include "model/entities/ImageAttributes.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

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

QString canonical(const QString& path)
{
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : resolved;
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

QSet<QString> OrphanImages::referencedPaths() const
{
    const model::CoverFiles files = coverFilesOf(m_context);
    QSet<QString> referenced;
    const auto add = [&](const model::Value& value) {
        const QString stored = value.toString();
        if (stored.isEmpty())
            return;
        if (const QString location = files.location(stored); !location.isEmpty())
            referenced.insert(canonical(location));
    };
    const auto each = [this](const QString& entity, const std::function<void(model::Object&)>& f) {
        model::FetchRequest request;
        request.entityName = entity;
        for (model::Object* object : m_context.fetch(request).objects)
            f(*object);
    };
    // Every image attribute of every entity, as the model lists them: a value image, a person's
    // portrait, a series' backdrop and a story's cover are in use as much as an item's cover.
    for (const model::EntityImageKey& image : model::entityImageKeys(m_context.classes()))
        each(image.entity, [&](model::Object& record) {
            if (record.respondsTo(image.key))
                add(record.valueForKey(image.key));
        });
    // A local link may name an image file in the folder: that file is in use too.
    each(QStringLiteral("LocalLink"), [&](model::Object& link) {
        QString url = link.valueForKey(u"URL").toString();
        if (url.startsWith(QLatin1String("file://")))
            url = QUrl(url).toLocalFile();
        if (!url.isEmpty())
            referenced.insert(canonical(expanded(url)));
    });
    return referenced;
}

std::vector<CBOrphanImageItem> OrphanImages::scan(const std::function<void(double)>& progress) const
{
    std::vector<CBOrphanImageItem> items;
    const QString folder = directoryPath();
    if (folder.isEmpty())
        return items;
    const QSet<QString> referenced = referencedPaths();
    const bool external = isExternal();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (progress && i % 20 == 0)
            progress(double(i) / double(entries.size()));
        const QFileInfo& entry = entries[i];
        if (!kImageSuffixes.contains(entry.suffix()) || !entry.isFile())
            continue;
        if (referenced.contains(canonical(entry.filePath())))
            continue;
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

QStringList OrphanImages::removeImages(std::vector<CBOrphanImageItem>& items) const
{
    QStringList failed;
    std::vector<CBOrphanImageItem> kept;
    for (CBOrphanImageItem& item : items) {
        if (item.isChecked && QFile::moveToTrash(item.fullPath))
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
