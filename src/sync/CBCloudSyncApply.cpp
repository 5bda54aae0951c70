// The half of the sync window that applies the server's changes to the local store and
// acknowledges what the server accepted.

#include "sync/CBCloudSync.h"

#include "document/CBDocument.h"
#include "document/DeletedItemsRecord.h"
#include "document/DocumentMaintenance.h"
#include "foundation/CBDebugger.h"
#include "foundation/XmlDocument.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBItem.h"
#include "model/entities/CoverFiles.h"
#include "model/store/Context.h"
#include "model/xml/ItemXmlLoader.h"
#include "registry/CBApplicationDelegate.h"
#include "sync/OlderSyncPorts.h"
#include "sync/TAVSyncMessages.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <optional>

namespace cv::sync
{

using namespace Qt::StringLiterals;

namespace
{

// The cloud query type of the parsing rows.
constexpr int kQueryTypeForNimboraXML = 27;

// Expands only a leading "~" that stands alone or is followed by a slash: "~/Covers" becomes the
// home path plus "/Covers". Anything else, "~name/Covers" included, comes back unchanged, since
// Qt's file classes do not expand the tilde themselves.
QString expandedHome(const QString& path)
{
    if (path == u"~"_s || path.startsWith(u"~/"_s))
        return QDir::homePath() + path.mid(1);
    return path;
}

// Adapter that lets the engine read a comic without knowing the model; each getter asks the comic
// at the time of the call, so nothing is cached here. It holds a plain reference and does not own
// the comic, so it must not be used after the comic is deleted.
class CollectibleSyncItem final : public TAVSyncableItem
{
public:
    explicit CollectibleSyncItem(model::CBCollectible& item)
        : m_item(item)
    {
    }
    QString getGUID() const override { return m_item.getGUID(); }
    bool getIsDirty() const override { return m_item.getIsDirty(); }
    QString getCloudV2XML() const override { return m_item.getCloudV2XML(); }
    QString getCoverPath() const override { return m_item.getCoverPath(); }
    QByteArray getCoverData() const override { return m_item.getCoverData(); }

private:
    model::CBCollectible& m_item;
};

} // namespace

// --- Items
// ----------------------------------------------------------------------------------------

std::vector<model::CBCollectible*> CBCloudSync::allItems() const
{
    model::Context* context = m_services.document.context();
    if (!context)
        return {};
    return document::DocumentMaintenance(*context).rootItems();
}

// Counts by fetching the whole list, so each call costs a full pass over the root items.
int CBCloudSync::itemCount() const
{
    return int(allItems().size());
}

// The first lookup builds the index from all items; later lookups read it, so code that adds or
// deletes a comic during the run has to update m_byHash as well. Returns nullptr for an empty or
// unknown hash.
model::CBCollectible* CBCloudSync::collectibleWithHash(const QString& hash)
{
    if (hash.isEmpty())
        return nullptr;
    if (!m_byHash) {
        m_byHash.emplace();
        // Comics without a hash are left out. When two comics share a hash, the first in list
        // order keeps the entry and the second cannot be reached by this lookup.
        for (model::CBCollectible* item : allItems())
            if (!item->NimboraHash().isEmpty() && !m_byHash->contains(item->NimboraHash()))
                m_byHash->insert(item->NimboraHash(), item);
    }
    return m_byHash->value(hash);
}

QStringList CBCloudSync::getDirtyGUIDs()
{
    QStringList hashes;
    model::Context* context = m_services.document.context();
    if (!context)
        return hashes;
    for (model::CBCollectible* item : document::DocumentMaintenance(*context).dirtyCollectibles())
        hashes << item->NimboraHash();
    return hashes;
}

QStringList CBCloudSync::getDeletedGUIDs()
{
    return deletedItems().deletedCollectibles();
}

// Wraps the comic in a new adapter on each call; an unknown GUID gives nullptr.
std::shared_ptr<TAVSyncableItem> CBCloudSync::getSyncableItemForGUID(const QString& guid)
{
    model::CBCollectible* item = collectibleWithHash(guid);
    return item ? std::make_shared<CollectibleSyncItem>(*item) : nullptr;
}

// Fills an existing comic from one server record. Returns false when no application delegate
// exists or the loader yields no value.
bool CBCloudSync::loadFromSyncRecord(model::CBCollectible& item, const QString& record)
{
    const CBApplicationDelegate* metadata = CBApplicationDelegate::shared();
    if (!metadata)
        return false;
    // The record is a bare comic element, so it gets the two enclosing elements that the conflict
    // path also supplies. The placeholder is filled by a single arg() call, so a "%1" inside the
    // record's own text stays as it is.
    const QString wrapped = u"<comicinfo><comiclist>%1</comiclist></comicinfo>"_s.arg(record);
    return model::ItemXmlLoader(*metadata)
        .loadFromXML(item, wrapped.toUtf8(), kQueryTypeForNimboraXML, item.itemXPath(), true)
        .has_value();
}

// --- Saving and the stored count ----------------------------------------------------------------

bool CBCloudSync::saveMainContext(const char* failureText)
{
    QString error;
    if (m_services.saveContext(&error))
        return true;
    qWarning("%s [%i]: %s", "CBCloudSync", __LINE__,
             qPrintable(QString::fromLatin1(failureText).arg(error)));
    return false;
}

// Reports a failure in the local store in both the error list and the message log, then fails the
// engine's run if the engine still exists.
void CBCloudSync::recordLocalFailure(const QString& message)
{
    // The change was not kept: the stored count stays, so the next run fetches it again.
    m_errorList << message;
    addGUIMessage(message);
    if (SyncRunControl* run = runControl())
        run->failRun(message);
}

// Writes the state the next run compares against. The database's GUID is copied into the
// application preferences as the last one synced, while the count, user and clear count go to
// setPreference. Without a known server state the user is stored as an empty string.
void CBCloudSync::savePersistentSyncDataWithSyncItem(const TAVSyncMeta& meta)
{
    setPreference(m_lastUpdateCount, kLastUpdateCountKey);
    setApplicationPreference(preference(kDBGUIDKey), kLastSyncDBGUIDKey);
    setPreference(m_lastSyncStateData ? m_lastSyncStateData->userIDString : QString(),
                  kLastSyncedUserIDKey);
    setPreference(meta.clearCount, kLastClearCountKey);
}

void CBCloudSync::advance(int usn, const TAVSyncMeta& meta)
{
    m_lastUpdateCount = usn;
    savePersistentSyncDataWithSyncItem(meta);
}

namespace
{
// Changes saved together: one save (and one flush to disk) per item made large runs slow.
constexpr int kSaveBatch = 200;
} // namespace

// Defers the count until the changes behind it are saved. With a batch of 200, a run of 450
// changes saves at 200 and at 400; the last 50 stay pending until flushChanges() is called
// directly.
void CBCloudSync::keep(int usn, const TAVSyncMeta& meta)
{
    // After one failed save nothing more is queued, because advancing past the lost batch would
    // keep the server from sending it again.
    if (m_saveFailed)
        return;
    // Only the latest number is kept and no maximum is taken: after 501 and then 502, the flush
    // stores 502. Calls therefore have to arrive in ascending order.
    m_pendingUSN = usn;
    m_pendingMeta = meta;
    if (++m_unsaved >= kSaveBatch)
        flushChanges();
}

// With nothing pending this is a successful no-op, so it can be called at any point of a run.
bool CBCloudSync::flushChanges()
{
    if (m_saveFailed)
        return false;
    if (!m_pendingUSN)
        return true;
    const int usn = *m_pendingUSN;
    m_pendingUSN.reset();
    m_unsaved = 0;
    // The save comes before advance(). If the stored count is 120 and the batch up to 320 fails to
    // save, the count stays at 120 and those changes are fetched again.
    if (!saveMainContext("Save ethreadedContextrror: %1")) {
        m_saveFailed = true;
        recordLocalFailure(u"The changes from TAV Cloud could not be saved; the next sync "
                           u"applies them again."_s);
        return false;
    }
    advance(usn, m_pendingMeta);
    return true;
}

// Requires a refresher; the caller checks for it. The callback writes to locals of this call by
// reference, which holds because the call waits for the outcome before it returns.
void CBCloudSync::updateCollectible(model::CBCollectible& item)
{
    // The engine waits on this call, so the query runs to its end here, with the window's
    // events (its Cancel among them) still served.
    std::optional<int> outcome;
    QEventLoop loop;
    m_services.refresher->refresh(item, [&outcome, &loop](int code) {
        outcome = code;
        loop.quit();
    });
    // The refresher may answer before refresh() returns. The quit() would then have come before
    // exec() and had no effect, so entering the loop would wait for an answer already given.
    if (!outcome)
        loop.exec();
    QString text;
    switch (*outcome) {
    case 1:
        text = u"Search failed"_s;
        break;
    case 2:
        text = u"Search timed out"_s;
        break;
    case 3:
        text = u"Search cancelled"_s;
        break;
    case 5:
        text = u"Server error"_s;
        break;
    default:
        m_progressValueSub = 1;
        emit progressChanged();
        text = u"Done"_s;
        // The query's own edits must not count as local changes, or the next push would send them
        // back.
        item.setDirty(false);
        break;
    }
    setStatus(m_progressMessage, text);
}

// --- Server changes
// -------------------------------------------------------------------------------

void CBCloudSync::deleteWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta)
{
    // The title is read before the comic is deleted, and the index entry is removed so that a
    // later lookup cannot return a dangling pointer.
    if (model::CBCollectible* local = collectibleWithHash(item.guid)) {
        const QString message = u"Deleting from local database: %1"_s.arg(local->outlineTitle());
        addGUIMessage(message);
        setStatus(message, m_progressMessageSub);
        m_byHash->remove(item.guid);
        m_services.document.context()->deleteObject(*local);
    } else {
        const QString message = u"Change processed %1"_s.arg(m_totalChangesDone);
        addGUIMessage(message);
        setStatus(message, m_progressMessageSub);
    }
    // Counted even when the comic was not here: the deletion is already satisfied, and leaving the
    // count behind would bring it back in the next run.
    keep(item.usn, meta);
    --m_numCloudDeletes;
    ++m_totalChangesDone;
    updateChangeCounters();
}

// Creates the comic, loads the record, optionally refreshes it online, then fetches the cover. The
// change is counted only at the end, so a failed creation or a recorded error leaves this number
// out.
void CBCloudSync::addWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta)
{
    model::Context* context = m_services.document.context();
    auto* added = dynamic_cast<model::CBCollectible*>(
        model::CBItem::newObjectWithEntityName(u"Comic"_s, *context));
    if (!added) {
        recordLocalFailure(u"A comic from TAV Cloud could not be added."_s);
        return;
    }
    // The hash has to be set before the cover step, which finds the comic by hash and not by
    // pointer.
    added->setNimboraHash(item.guid);
    loadFromSyncRecord(*added, item.xml);
    addGUIMessage(u"Inserting into local database: %1"_s.arg(added->outlineTitle()));
    added->setDirty(false);
    // An index already built would miss the new comic. If none exists yet, the next lookup builds
    // it from the items.
    if (m_byHash)
        m_byHash->insert(item.guid, added);
    if (m_lastError)
        return;
    if (added->isLinked() && m_services.refresher) {
        const QString message =
            u"Updating inserted items from Ostrel: %1"_s.arg(added->outlineTitle());
        addGUIMessage(message);
        setStatus(message, m_progressMessageSub);
        updateCollectible(*added);
    }
    // A missing cover is only reported; the comic is kept and its change still counts.
    if (!downloadCoverForCollectible(item.guid, added->outlineTitle(), item.xml)) {
        m_lastErrorMsg = u"Error downloading cover for %1"_s.arg(added->outlineTitle());
        m_errorList << m_lastErrorMsg;
        addGUIMessage(m_lastErrorMsg);
    }
    // Cleared a second time, because the refresh and the cover step work on the comic after the
    // first clearing.
    added->setDirty(false);
    setStatus(m_progressMessage, QString());
    if (m_lastError)
        return;
    keep(item.usn, meta);
    --m_numCloudChanges;
    ++m_totalChangesDone;
    updateChangeCounters();
}

// An update for a comic that is not in the database changes nothing locally but is still counted,
// so the server does not offer it again.
void CBCloudSync::updateWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta)
{
    model::CBCollectible* local = collectibleWithHash(item.guid);
    if (local) {
        addGUIMessage(u"Updating in local database: %1"_s.arg(local->outlineTitle()));
        loadFromSyncRecord(*local, item.xml);
        if (!downloadCoverForCollectible(item.guid, local->outlineTitle(), item.xml)) {
            m_lastErrorMsg = u"Error downloading cover for %1"_s.arg(local->outlineTitle());
            m_errorList << m_lastErrorMsg;
            addGUIMessage(m_lastErrorMsg);
        }
        setStatus(m_progressMessage, QString());
        local->setDirty(false);
    }
    if (m_lastError)
        return;
    keep(item.usn, meta);
    --m_numCloudChanges;
    ++m_totalChangesDone;
    updateChangeCounters();
}

void CBCloudSync::conflictWithSyncItem(const TAVSyncItem& item, const TAVSyncMeta& meta)
{
    // The local item wins: it takes only the server's online identity and stays changed, so the
    // push of this run sends it.
    if (model::CBCollectible* local = collectibleWithHash(item.guid))
        local->updateConflictWithSyncItemWithXML(
            u"<comicinfo><comiclist>%1</comiclist></comicinfo>"_s.arg(item.xml));
    // The server's change counts as handled although the comic stays dirty; the dirty flag, not
    // the count, makes the push send it.
    keep(item.usn, meta);
    --m_numCloudChanges;
    ++m_totalChangesDone;
    updateChangeCounters();
}

// --- Acknowledgements ------------------------------------------------------------------------

void CBCloudSync::serverDidUpdateSyncableItem(TAVSyncableItem& item, const TAVSyncMeta& meta)
{
    CV_DEBUG(u"serverDidUpdateSyncableItem"_s);
    if (model::CBCollectible* local = collectibleWithHash(item.getGUID())) {
        addGUIMessage(u"Update sent to TAV Cloud: %1"_s.arg(local->outlineTitle()));
        local->setDirty(false);
        keep(meta.updateCount, meta);
    }
    --m_numLocalChanges;
    ++m_totalChangesDone;
    updateChangeCounters();
}

void CBCloudSync::serverDidDeleteItemWithGUID(const QString& guid, const TAVSyncMeta& meta)
{
    addGUIMessage(u"One removal sent to TAV Cloud"_s);
    keep(meta.updateCount, meta);
    // Collected here, while the database's own list of removals is left untouched by this method.
    m_deletedGUIDs << guid;
    --m_numLocalDeletes;
    ++m_totalChangesDone;
    updateChangeCounters();
}

void CBCloudSync::serverDidReceiveCoverForSyncableItem(TAVSyncableItem& item,
                                                       const TAVSyncMeta& meta)
{
    if (collectibleWithHash(item.getGUID()))
        keep(meta.updateCount, meta);
}

// Answers true only for a comic without a server default cover whose local file has a size that
// differs from the server's. A server size of 0 matches nothing, so the cover is sent; equal
// sizes, say 48213 and 48213, count as the same picture. A true answer also announces the upload
// in the window.
bool CBCloudSync::shouldUploadCoverForSyncableItem(TAVSyncableItem& item,
                                                   const TAVSyncCoverInfo& coverInfo)
{
    if (!coverInfo.coverFrontDefault.isEmpty())
        return false;
    model::CBCollectible* local = collectibleWithHash(item.getGUID());
    if (!local)
        return false;
    const QString path = local->frontCoverImageLocationForUpload();
    if (path.isEmpty())
        return false;
    qint64 size = local->getScaledImageSize();
    // The scaled size is preferred, and the file on disk is measured only when that size is 0.
    if (size == 0)
        size = QFileInfo(path).size();
    if (size == 0)
        return false;
    if (coverInfo.coverFrontFileSize != 0 && coverInfo.coverFrontFileSize == size)
        return false;
    const QString message = u"Uploading front cover for: %1"_s.arg(local->outlineTitle());
    setStatus(m_progressMessage, message);
    addGUIMessage(message);
    return true;
}

void CBCloudSync::didReceiveErrorWhileUploadingCoverForItem(TAVSyncableItem& item,
                                                            const TAVSyncMeta&, const QString&)
{
    m_lastErrorMsg = u"Error uploading cover"_s;
    if (model::CBCollectible* local = collectibleWithHash(item.getGUID())) {
        // Sent again by a later run.
        local->setDirty(true);
        m_lastErrorMsg = u"Error uploading cover for %1"_s.arg(local->outlineTitle());
    }
    m_errorList << m_lastErrorMsg;
    addGUIMessage(m_lastErrorMsg);
}

// --- Covers from the server ---------------------------------------------------------------------

QString CBCloudSync::valuestring(const QString& name, const QString& xml)
{
    if (xml.isEmpty())
        return {};
    XmlParseResult parsed = XmlDocument::parse(xml.toUtf8());
    if (!parsed.ok())
        return {};
    const std::vector<XmlNode> items = parsed.document->documentNode().select(u"//comic"_s);
    if (items.empty())
        return {};
    const std::vector<XmlNode> values = items.back().children(name);
    return values.empty() ? QString() : values.back().text();
}

// Returns true also when there is nothing to fetch, so false means a real failure: unknown comic,
// no bytes, no usable folder or a failed save.
bool CBCloudSync::downloadCoverForCollectible(const QString& hash, const QString& title,
                                              const QString& xml)
{
    model::CBCollectible* item = collectibleWithHash(hash);
    if (!item)
        return false;
    qint64 localSize = 0;
    if (const QString cover = item->frontCoverImageLocation(); !cover.isEmpty()) {
        localSize = item->getScaledImageSize();
        if (localSize == 0)
            localSize = QFileInfo(cover).size();
    }
    const qint64 serverSize =
        TAVSyncMessages::integerValue(valuestring(u"coverfrontfilesize"_s, xml));
    // Size stands in for content: with 48213 bytes on both sides nothing is downloaded, and a
    // server size of 0 means no cover to fetch.
    if (serverSize == 0 || serverSize == localSize)
        return true;
    const QString message = u"Downloading front cover for: %1"_s.arg(title);
    addGUIMessage(message);
    setStatus(m_progressMessage, message);
    QUrl address = TAVSyncMessages::coverAddress(valuestring(u"coverfront"_s, xml));
    // The default cover is used only when there is no local one, so it never replaces a picture
    // the user already has.
    if (address.isEmpty() && localSize == 0)
        address = TAVSyncMessages::coverAddress(valuestring(u"coverfrontdefault"_s, xml));
    if (address.isEmpty())
        return true;
    m_progressValueSub = 0.7;
    emit progressChanged();
    const QByteArray bytes = m_services.fetchCover ? m_services.fetchCover(address) : QByteArray();
    if (bytes.isEmpty())
        return false;
    model::ModelEnvironment* environment = m_services.document.context()->environment();
    if (!environment)
        return false;
    const model::ImageFolder folder =
        model::CoverFiles(model::coverFolderSettings(*environment)).targetFolder();
    const QString path = expandedHome(folder.path);
    const QFileInfo info(path);
    // mkpath() also creates missing parent folders. A path that exists but is a plain file is
    // refused.
    if (!info.exists()) {
        if (!QDir().mkpath(path)) {
            qWarning("Failed to create image folder!");
            return false;
        }
    } else if (!info.isDir()) {
        qWarning("Image path is not a directory!");
        return false;
    }
    if (!item->saveCoverData(bytes, folder, 1))
        return false;
    m_progressValueSub = 1;
    emit progressChanged();
    return true;
}

} // namespace cv::sync
