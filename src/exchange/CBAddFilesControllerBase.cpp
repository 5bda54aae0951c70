/*
 * Lists the files below a chosen folder and turns the picked ones into collectibles linked to
 * them. scan() walks the folder and sorts what addItem() collected, then rebuild() derives two
 * views from that list: the files without a link in the database, and the files grouped by folder.
 * addItems() makes or reuses the collectibles, from single entries or from those groups, and saves
 * once at the end. It relies on the state the last scan and rebuild left behind, so a scan has to
 * come first.
 */
#include "exchange/CBAddFilesControllerBase.h"

#include "document/PackageError.h"
#include "document/SaveFailures.h"
#include "foundation/Alerts.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace cv::exchange
{

QString CBAddFilesItem::path() const
{
    // The folder part relative to the scanned folder: "A/B/01.cbz" gives "A/B", and "01.cbz" gives
    // an empty path, which rebuild() takes as the scanned folder itself.
    const qsizetype slash = filename.lastIndexOf(u'/');
    return slash < 0 ? QString() : filename.left(slash);
}

CBAddFilesControllerBase::CBAddFilesControllerBase(model::Context& context,
                                                   const CBApplicationDelegate& registry,
                                                   Alerts& alerts)
    : m_context(context)
    , m_registry(registry)
    , m_alerts(alerts)
{
}

bool CBAddFilesControllerBase::checkFolderPath(const QString&)
{
    // Nothing is listed here. scan() ignores the answer, so a file gets into the list only where
    // addItem() is called for it.
    return false;
}

void CBAddFilesControllerBase::addItem(const QString& title, const QString& relativePath)
{
    // The leading false marks a single file; the groups made in rebuild() carry true and hold
    // their files as children.
    m_items.push_back({false, title, relativePath, {}});
}

void CBAddFilesControllerBase::linkItem(const CBAddFilesItem&, model::CBCollectible&)
{
}

void CBAddFilesControllerBase::setValuesForCollectible(model::CBCollectible& collectible,
                                                       const CBAddFilesItem& item, bool)
{
    collectible.setValueForKey(u"Title", model::Value(item.title));
}

QString CBAddFilesControllerBase::alreadyInCollectionItem(const CBAddFilesItem&) const
{
    return QStringLiteral("This item");
}

void CBAddFilesControllerBase::scan(const QString& folder)
{
    m_folder = folder;
    m_items.clear();
    // Folders and hidden entries are walked too, so checkFolderPath() is also handed paths that
    // are not files.
    QDirIterator walk(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                      QDirIterator::Subdirectories);
    const QDir root(folder);
    while (walk.hasNext()) {
        walk.next();
        // Links are passed over, so a file is not listed a second time through a link beside it.
        if (walk.fileInfo().isSymLink())
            continue;
        checkFolderPath(root.relativeFilePath(walk.filePath()));
    }
    // Titles compare case-sensitively, so "Zoo" comes before "ant"; files with equal titles keep
    // the order of the walk.
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const auto& a, const auto& b) { return a.title < b.title; });
    rebuild();
}

void CBAddFilesControllerBase::setHideLinkedFiles(bool hide)
{
    m_hideLinked = hide;
    rebuild();
}

const std::vector<CBAddFilesItem>& CBAddFilesControllerBase::shownItems() const
{
    // The filtered list is filled only while linked files are hidden, so it must not be read
    // directly otherwise.
    return m_hideLinked ? m_filteredItems : m_items;
}

QString CBAddFilesControllerBase::getItemPath(const CBAddFilesItem& item) const
{
    // rebuild() compares this text with the stored link URLs as it is, so a file counts as linked
    // only when both spell the path the same way.
    return m_folder + u'/' + item.filename;
}

// Has to run after each change of m_items or of the hide flag. The filtered list is made first,
// because the groups are built from shownItems().
void CBAddFilesControllerBase::rebuild()
{
    m_filteredItems.clear();
    if (m_hideLinked) {
        std::set<QString> linked;
        model::FetchRequest request;
        request.entityName = QStringLiteral("LocalLink");
        for (model::Object* link : m_context.fetch(request).objects)
            if (const QString url = link->valueForKey(u"URL").toString(); !url.isEmpty())
                linked.insert(url);
        for (const CBAddFilesItem& item : m_items)
            if (!linked.count(getItemPath(item)))
                m_filteredItems.push_back(item);
    }
    m_folderItems.clear();
    for (const CBAddFilesItem& file : shownItems()) {
        // Groups are told apart by the whole relative folder and titled by its last part:
        // "A/B/01.cbz" and "C/B/02.cbz" give two groups, both titled "B". Files directly in the
        // scanned folder are grouped under its full path.
        const QString folder = file.path().isEmpty() ? m_folder : file.path();
        auto group = std::find_if(m_folderItems.begin(), m_folderItems.end(),
                                  [&folder](const auto& g) { return g.filename == folder; });
        if (group == m_folderItems.end())
            m_folderItems.push_back({true, QFileInfo(folder).fileName(), folder, {file}});
        else
            group->children.push_back(file);
    }
}

// True means that the item may be added: either no collectible has its title, or the user said
// yes. An empty title is turned down without a question.
bool CBAddFilesControllerBase::checkAlreadyInCollection(const CBAddFilesItem& item)
{
    if (item.title.isEmpty())
        return false;
    model::FetchRequest request;
    request.entityName = m_registry.collectibleEntityName();
    const auto all = m_context.fetch(request).objects;
    // The titles have to match exactly, case included.
    const bool found = std::any_of(all.begin(), all.end(), [&item](const model::Object* o) {
        return o->valueForKey(u"Title").toString() == item.title;
    });
    if (!found)
        return true;
    const int answer = m_alerts.ask(
        {AlertStyle::Question,
         QStringLiteral("Already in Collection"),
         QStringLiteral("%1 already exists in your database. Would you like to add it anyway?")
             .arg(alreadyInCollectionItem(item)),
         {},
         {QStringLiteral("Yes"), QStringLiteral("No")},
         0,
         1});
    // The answer is the position of the button, and 0 is "Yes".
    return answer == 0;
}

model::CBCollectible* CBAddFilesControllerBase::newCollectible(const CBAddFilesItem& item)
{
    auto* collectible = dynamic_cast<model::CBCollectible*>(
        model::CBItem::newObjectWithEntityName(m_registry.collectibleEntityName(), m_context));
    // The entity named by the registry may not be a collectible; the callers then skip the entry.
    if (!collectible)
        return nullptr;
    collectible->autoSetIncrementedIndex();
    collectible->autoSetUniqueID();
    // The defaults go in before the values taken from the file, so that the latter win where both
    // set the same field.
    collectible->setFieldDefaults(m_registry);
    setValuesForCollectible(*collectible, item, true);
    return collectible;
}

// Returns the collectibles that received links. With an existing one, everything is linked to it
// and no question about duplicates is asked; it then appears in the result once for each entry or
// group handled.
std::vector<model::CBCollectible*>
CBAddFilesControllerBase::addItems(const std::vector<CBAddFilesItem>& entries,
                                   model::CBCollectible* existing)
{
    std::vector<model::CBCollectible*> touched;
    const auto target = [&](const CBAddFilesItem& entry) -> model::CBCollectible* {
        if (existing)
            return existing;
        if (!checkAlreadyInCollection(entry))
            return nullptr;
        return newCollectible(entry);
    };
    if (fromFileName) {
        // Here each entry stands for itself, so two files of one folder become two collectibles
        // unless an existing one is given.
        for (const CBAddFilesItem& entry : entries)
            if (model::CBCollectible* collectible = target(entry)) {
                linkItem(entry, *collectible);
                collectible->loadTransients();
                touched.push_back(collectible);
            }
    } else {
        for (const CBAddFilesItem& group : m_folderItems) {
            // A group is taken when an entry names the folder or one of its files. All files of
            // the group are then linked, so picking one file of five links all five. Linked files
            // hidden from the view are not in the groups and stay out.
            const bool holds = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
                return e.filename == group.filename ||
                       std::any_of(group.children.begin(), group.children.end(),
                                   [&](const auto& c) { return c.filename == e.filename; });
            });
            if (!holds)
                continue;
            // The group itself is the entry here, so the duplicate question and the title come
            // from the folder's name, not from a file's.
            if (model::CBCollectible* collectible = target(group)) {
                for (const CBAddFilesItem& file : group.children)
                    linkItem(file, *collectible);
                // The links come first, so that what is loaded and made searchable afterwards can
                // take them into account.
                collectible->loadTransients();
                collectible->updateSearchField();
                touched.push_back(collectible);
            }
        }
    }
    // One save covers the whole batch, and nothing is saved when every entry was turned down.
    // After a failed save the user is told, and the collectibles are still returned, so a caller
    // cannot take the result as proof that they were stored.
    if (!touched.empty()) {
        QString error;
        if (!m_context.save(&error))
            document::SaveFailures::tell(
                m_alerts,
                {QStringLiteral("The comics made from the files could not be saved."),
                 QStringLiteral("Check that the disk is available and the database may be "
                                "written."),
                 error},
                QStringLiteral("The comics and links made from the files are not saved yet."));
    }
    return touched;
}

} // namespace cv::exchange
