#include "exchange/CBFileLink.h"

#include "model/core/ClassRegistry.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/Object.h"
#include "model/entities/CBLookupItem.h"
#include "model/entities/CBPerson.h"
#include "model/entities/ImageAttributes.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

namespace cv::exchange
{

using namespace Qt::StringLiterals;

namespace
{

QString expandTilde(const QString& path)
{
    if (path == u"~")
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

QString lastComponent(const QString& path)
{
    if (path == u"/")
        return path;
    return path.section(u'/', -1);
}

QString parentOf(const QString& path)
{
    if (path == u"/" || path.isEmpty())
        return {};
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

struct PickListImage {
    const char* key;
    const char* setter;
    const char* typeKey;
    const char* title;
};

constexpr PickListImage kPickListImages[] = {
    {"Image", "setImage:", "lookupItemImage", "Lookup Item Icon Image"},
    {"TemplateImage", "setTemplateImage:", "lookupItemTemplateImage", "Lookup Item Template Image"},
    {"Backdrop", "setBackdrop:", "lookupItemBackdrop", "Lookup Item Backdrop"},
};

// What the table shows of a record that is no item: its name, else its title.
QString titleOf(const model::Object& record)
{
    for (const char16_t* key : {u"DisplayName", u"Title"})
        if (record.respondsTo(QStringView(key)))
            if (const QString text = record.valueForKey(QStringView(key)).toString();
                !text.isEmpty())
                return text;
    return {};
}

} // namespace

QString CBFileLink::currentPath() const
{
    return currentFolder == u"/" ? u'/' + currentFileName : currentFolder + u'/' + currentFileName;
}

int CBFileLink::match(const QString& candidate) const
{
    if (lastComponent(candidate).toLower() != currentFileName.toLower())
        return 0;
    int score = 1;
    QString mine = currentFolder;
    QString theirs = parentOf(candidate);
    while (!mine.isEmpty() && !theirs.isEmpty()) {
        ++score;
        if (lastComponent(mine).toLower() != lastComponent(theirs).toLower())
            break;
        mine = parentOf(mine);
        theirs = parentOf(theirs);
    }
    return score;
}

bool CBFileLink::updatePath()
{
    if (!item || theNewFolder.isEmpty() || !item->respondsTo(setter))
        return false;
    const QString folder = theNewFolder.endsWith(u'/') ? theNewFolder.chopped(1) : theNewFolder;
    item->setValueForKey(valueKey, model::Value(folder + u'/' + currentFileName));
    return true;
}

FileLinkScan::FileLinkScan(model::Context& context, const CBApplicationDelegate& registry)
    : m_context(context)
    , m_registry(registry)
{
}

QString FileLinkScan::internalFolder() const
{
    const model::ModelEnvironment* environment = m_context.environment();
    return environment ? environment->imageFolder() : QString();
}

QString FileLinkScan::resolve(const QString& stored) const
{
    const QString path = expandTilde(stored);
    if (!path.isEmpty() && !path.contains(u'/'))
        return QDir(internalFolder()).filePath(path);
    return path;
}

bool FileLinkScan::isMissing(const Reference& reference)
{
    // A link whose target is gone names no file: it is as missing as an absent file.
    return !QFileInfo::exists(reference.currentPath());
}

std::vector<CBFileLink> FileLinkScan::invalidLinks() const
{
    std::vector<CBFileLink> missing;
    for (CBFileLink& link : references())
        if (isMissing(link))
            missing.push_back(std::move(link));
    return missing;
}

std::vector<CBFileLink> FileLinkScan::imageLinks() const
{
    return references(true);
}

std::vector<CBFileLink> FileLinkScan::references(bool imagesOnly) const
{
    std::vector<CBFileLink> found;
    const auto check = [&](model::Object& record, const QString& typeKey, const QString& valueKey,
                           const QString& setter, const QString& title, const QString& type) {
        QString stored = record.valueForKey(valueKey).toString();
        if (stored.startsWith(QLatin1String("file://")))
            stored = QUrl(stored).toLocalFile();
        const QString path = resolve(stored);
        if (path.isEmpty())
            return;
        CBFileLink link;
        link.item = &record;
        link.currentFileName = lastComponent(path);
        link.currentFolder = parentOf(path);
        link.keyPath = typeKey;
        link.valueKey = valueKey;
        link.setter = setter;
        link.itemTitle = title;
        link.typeString = type;
        found.push_back(link);
    };
    const auto fetch = [this](const QString& entity) {
        model::FetchRequest request;
        request.entityName = entity;
        return m_context.fetch(request).objects;
    };
    // The image attributes visited by the groups of the registry's tables; the model's other
    // image attributes (a story's cover ...) are visited after them.
    QSet<std::pair<QString, QString>> visited;
    const auto visit = [&](const QString& entity, const QString& key) {
        for (const QString& concrete : m_context.classes().concreteEntities(entity))
            visited.insert({concrete, key});
    };
    const QStringList rows = m_registry.updateFilesMetadataKeys();
    // 1. Items.
    for (const QString& key : rows) {
        const CBUpdateFilesMetadata row = m_registry.updateFilesMetadataForKey(key);
        if (row.entityName != u"Collectible" || (imagesOnly && !row.isImage))
            continue;
        visit(m_registry.collectibleEntityName(), row.fileKeyPath);
        for (model::Object* item : fetch(m_registry.collectibleEntityName()))
            check(*item, row.key, row.fileKeyPath, row.setter,
                  item->valueForKey(row.titleKeyPath).toString(), row.title);
    }
    // 2. Pick-list values.
    for (const QString& name : m_registry.editableLookupItems()) {
        const CBEditLookupMetadata row = m_registry.editLookupItemMetadataForKey(name);
        if (row.entityName.isEmpty())
            continue;
        for (const PickListImage& image : kPickListImages)
            visit(row.entityName, QString::fromLatin1(image.key));
        for (model::Object* record : fetch(row.entityName))
            for (const PickListImage& image : kPickListImages)
                if (record->respondsTo(QString::fromLatin1(image.setter)))
                    check(*record, QString::fromLatin1(image.typeKey),
                          QString::fromLatin1(image.key), QString::fromLatin1(image.setter),
                          record->valueForKey(u"DisplayName").toString(),
                          QString::fromLatin1(image.title));
    }
    // 3. Other records (local links).
    for (const QString& key : rows) {
        const CBUpdateFilesMetadata row = m_registry.updateFilesMetadataForKey(key);
        if (row.entityName.isEmpty() || row.entityName == u"Collectible" ||
            (imagesOnly && !row.isImage))
            continue;
        visit(row.entityName, row.fileKeyPath);
        for (model::Object* record : fetch(row.entityName))
            if (record->respondsTo(row.setter))
                check(*record, row.key, row.fileKeyPath, row.setter,
                      record->valueForKey(row.titleKeyPath).toString(), row.title);
    }
    // 4. Every other image attribute of the model.
    for (const model::EntityImageKey& image : model::entityImageKeys(m_context.classes())) {
        if (visited.contains({image.entity, image.key}))
            continue;
        const QString setter = u"set"_s + image.key + u':';
        for (model::Object* record : fetch(image.entity))
            if (record->respondsTo(setter))
                check(*record, image.entity + u'.' + image.key, image.key, setter, titleOf(*record),
                      image.title);
    }
    return found;
}

QString manualCurrentBaseFolder(const std::vector<CBFileLink>& links)
{
    QString base;
    for (const CBFileLink& link : links) {
        if (base.isEmpty() && &link == &links.front()) {
            base = link.currentFolder;
            continue;
        }
        while (base.size() >= 2) {
            if (link.currentFolder.startsWith(base, Qt::CaseInsensitive) || !base.contains(u'/'))
                break;
            base = parentOf(base);
            if (base.size() <= 1)
                break;
        }
    }
    return base;
}

void applyManualBase(std::vector<CBFileLink>& links, const QString& base, const QString& newBase)
{
    for (CBFileLink& link : links) {
        QString folder = link.currentFolder;
        if (!base.isEmpty())
            folder.replace(base, newBase, Qt::CaseSensitive);
        link.theNewFolder = folder;
    }
}

void offerCandidate(std::vector<CBFileLink>& links, const QString& candidate)
{
    CBFileLink* best = nullptr;
    int bestScore = 0;
    for (CBFileLink& link : links) {
        const int score = link.match(candidate);
        if (score > link.matchScore && score > bestScore) {
            best = &link;
            bestScore = score;
        }
    }
    if (best) {
        best->theNewFolder = parentOf(candidate);
        best->matchScore = bestScore;
    }
}

} // namespace cv::exchange
