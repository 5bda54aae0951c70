/*
 * Turns the file paths stored in database records into CBFileLink entries, finds those whose file
 * is absent, and writes a repaired folder back. ReferenceReading plans its passes over the
 * registry's tables in its constructor; readNext then walks them with a pass and record cursor, so
 * a caller can pause between slices, while FileLinkScan::references runs the same walk to its end.
 * Repair takes two steps: applyManualBase or offerCandidate only fills theNewFolder, and
 * updatePath later stores it. The links hold plain pointers to the fetched records, which must
 * still exist when updatePath runs.
 */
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

#include <limits>
#include <map>
#include <utility>

namespace cv::exchange
{

using namespace Qt::StringLiterals;

namespace
{

// Only "~" alone and a leading "~/" are expanded; a form such as "~name/x" comes back unchanged.
// mid(1) keeps the slash, so "~/Pics" becomes the home path followed by "/Pics".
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
    // The root counts as its own last component, so match can compare "/" with "/" as an equal
    // level; section would give an empty text here.
    if (path == u"/")
        return path;
    return path.section(u'/', -1);
}

// "/a/b" gives "/a" and "/a" gives "/", while "/", an empty text and a bare name give an empty
// text. The climb in match ends on that empty result.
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
    // DisplayName wins over Title, and an empty value falls through to the next key. A record with
    // neither gives an empty text.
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
    // The root already ends in a slash: "/" and "a.jpg" must give "/a.jpg", not "//a.jpg".
    return currentFolder == u"/" ? u'/' + currentFileName : currentFolder + u'/' + currentFileName;
}

// Climbs both folders in step from the innermost level. For "/a/b/c.jpg", the candidate
// "/x/b/c.jpg" scores 1 for the name, 1 for "b" and 1 for the differing "a" and "x", so 3; the
// identical path scores 4, because the root is compared too.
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
    // One trailing slash is dropped before the join, so a proposed "/" becomes empty and the
    // stored path is "/name" with a single slash.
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
    // Tested after the tilde step, so a stored "~" is already the home path and is not taken for a
    // bare name. An empty value stays empty, which read takes as no reference.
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
    ReferenceReading reading(*this, imagesOnly);
    // The first call already reads every record, as the count is the largest possible; the empty
    // loop only guards the contract that true means more is left.
    while (reading.readNext(std::numeric_limits<std::size_t>::max())) {
    }
    return reading.takeReferences();
}

// Only fetches records and plans passes; no path is read until readNext. The scan is kept by
// reference and must outlive the reading.
ReferenceReading::ReferenceReading(const FileLinkScan& scan, bool imagesOnly)
    : m_scan(scan)
{
    model::Context& context = scan.m_context;
    const CBApplicationDelegate& registry = scan.m_registry;
    // Each entity's records are fetched once, however many of its fields are read.
    std::map<QString, std::vector<model::Object*>> fetched;
    const auto records = [&](const QString& entity) {
        auto known = fetched.find(entity);
        if (known == fetched.end()) {
            model::FetchRequest request;
            request.entityName = entity;
            known = fetched.emplace(entity, context.fetch(request).objects).first;
        }
        return known->second;
    };
    const auto add = [this](std::vector<model::Object*> records, std::vector<Field> fields) {
        // Records are counted once per pass, so an item covered by two registry rows counts twice,
        // while a pick-list value counts once for its three images. readNext counts the same way,
        // which lets recordsRead reach recordCount.
        m_total += records.size();
        m_passes.push_back({std::move(records), std::move(fields)});
    };
    // The image attributes visited by the groups of the registry's tables; the model's other
    // image attributes (a story's cover ...) are visited after them.
    QSet<std::pair<QString, QString>> visited;
    // Stores the pair for each concrete entity, since group 4 looks its attributes up by exact
    // entity and key.
    const auto visit = [&](const QString& entity, const QString& key) {
        for (const QString& concrete : context.classes().concreteEntities(entity))
            visited.insert({concrete, key});
    };
    const QStringList rows = registry.updateFilesMetadataKeys();
    // 1. Items.
    for (const QString& key : rows) {
        const CBUpdateFilesMetadata row = registry.updateFilesMetadataForKey(key);
        if (row.entityName != u"Collectible" || (imagesOnly && !row.isImage))
            continue;
        visit(registry.collectibleEntityName(), row.fileKeyPath);
        add(records(registry.collectibleEntityName()),
            {{row.key, row.fileKeyPath, row.setter, row.title, {}, row.titleKeyPath}});
    }
    // 2. Pick-list values.
    for (const QString& name : registry.editableLookupItems()) {
        const CBEditLookupMetadata row = registry.editLookupItemMetadataForKey(name);
        if (row.entityName.isEmpty())
            continue;
        std::vector<Field> fields;
        for (const PickListImage& image : kPickListImages) {
            visit(row.entityName, QString::fromLatin1(image.key));
            // The setter serves twice: it goes into the link for updatePath, and it is the guard
            // that skips records without this image.
            const QString setter = QString::fromLatin1(image.setter);
            fields.push_back({QString::fromLatin1(image.typeKey), QString::fromLatin1(image.key),
                              setter, QString::fromLatin1(image.title), setter, u"DisplayName"_s});
        }
        add(records(row.entityName), std::move(fields));
    }
    // 3. Other records (local links).
    for (const QString& key : rows) {
        const CBUpdateFilesMetadata row = registry.updateFilesMetadataForKey(key);
        if (row.entityName.isEmpty() || row.entityName == u"Collectible" ||
            (imagesOnly && !row.isImage))
            continue;
        visit(row.entityName, row.fileKeyPath);
        add(records(row.entityName),
            {{row.key, row.fileKeyPath, row.setter, row.title, row.setter, row.titleKeyPath}});
    }
    // 4. Every other image attribute of the model.
    for (const model::EntityImageKey& image : model::entityImageKeys(context.classes())) {
        // Without this check an image already read by an earlier group would be reported a second
        // time.
        if (visited.contains({image.entity, image.key}))
            continue;
        // Builds the setter name by convention: the key "Image" gives "setImage:".
        const QString setter = u"set"_s + image.key + u':';
        add(records(image.entity),
            {{image.entity + u'.' + image.key, image.key, setter, image.title, setter, {}}});
    }
}

bool ReferenceReading::readNext(std::size_t count)
{
    // recordLeft runs before each read, so the cursor is on a real record when it is used. A count
    // of 0 reads nothing and just answers whether records are left.
    for (; count > 0 && recordLeft(); --count) {
        const Pass& pass = m_passes[m_pass];
        for (const Field& field : pass.fields)
            read(*pass.records[m_record], field);
        ++m_record;
        ++m_read;
    }
    return recordLeft();
}

bool ReferenceReading::recordLeft()
{
    // A loop rather than a single step, because several passes in a row may have no records.
    while (m_pass < m_passes.size() && m_record >= m_passes[m_pass].records.size()) {
        ++m_pass;
        m_record = 0;
    }
    return m_pass < m_passes.size();
}

void ReferenceReading::read(model::Object& record, const Field& field)
{
    if (!field.guard.isEmpty() && !record.respondsTo(field.guard))
        return;
    QString stored = record.valueForKey(field.valueKey).toString();
    if (stored.startsWith(QLatin1String("file://")))
        stored = QUrl(stored).toLocalFile();
    const QString path = m_scan.resolve(stored);
    if (path.isEmpty())
        return;
    CBFileLink link;
    link.item = &record;
    link.currentFileName = lastComponent(path);
    link.currentFolder = parentOf(path);
    link.keyPath = field.typeKey;
    link.valueKey = field.valueKey;
    link.setter = field.setter;
    link.itemTitle =
        field.titleKey.isEmpty() ? titleOf(record) : record.valueForKey(field.titleKey).toString();
    link.typeString = field.type;
    m_references.push_back(std::move(link));
}

std::vector<FileLinkScan::Reference> ReferenceReading::takeReferences()
{
    // Leaves an empty list behind, so the next slice starts collecting afresh.
    return std::exchange(m_references, {});
}

// Starts from the first link's folder and shortens it until each later folder begins with it. With
// "/p/a/x" and "/p/b" the base goes from "/p/a/x" to "/p/a" to "/p", where it stays.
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
        // An empty search text would match between all characters, so without a base the current
        // folder is proposed unchanged.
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
        // A candidate has to beat the score the link already holds, so offering many files in turn
        // keeps the best one: after a 3, a second 3 changes nothing and a 4 replaces it.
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
