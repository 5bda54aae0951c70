/*
 * Turns a fetched cloud collection into a list of sync actions by matching its records with the
 * local items on their hash. createSyncItemsFromXML first maps the local items, then walks the
 * records and takes each matched item out of the map, so that what remains at the end exists only
 * locally. On a download, determineCoverDownload fills a second list along the way with the covers
 * to fetch. The actions are given the address of the caller's context, so the caller has to clear
 * it before that context goes away.
 */
#include "sync/NimboraListBuilder.h"

#include "foundation/XmlDocument.h"
#include "model/entities/CBCollectible.h"
#include "model/store/Context.h"
#include "registry/CBApplicationDelegate.h"
#include "sync/CBNimboraSyncItem.h"
#include "sync/NimboraSyncLog.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace cv::sync
{

namespace
{

QString hashOf(const XmlNode& record)
{
    const XmlNode hash = record.selectLast(QStringLiteral("hash"));
    return hash ? hash.text() : QString();
}

qint64 localCoverSize(const CBNimboraSyncItemBase& action)
{
    // The item is resolved through the context that make() set, so an action needs its context
    // before its size is asked for. No item, as for a cloud record without a local twin, counts as
    // 0 bytes.
    const model::CBCollectible* item = action.collectible();
    if (!item)
        return 0;
    const QString path = item->frontCoverImageLocation();
    if (path.isEmpty())
        return 0;
    const QFileInfo file(path);
    return file.isFile() ? file.size() : 0;
}

} // namespace

NimboraListBuilder::ActionFactory NimboraListBuilder::comicActions()
{
    return [](std::optional<model::ObjectId> id, int type, int direction, XmlNode record,
              QString hash) -> NimboraAction {
        return std::make_shared<CBNimboraSyncItem>(std::move(id), type, direction, record,
                                                   std::move(hash), true);
    };
}

NimboraListBuilder::NimboraListBuilder(const CBApplicationDelegate& metadata, ActionFactory factory,
                                       NimboraSyncLog* log, NimboraProgress progress)
    : m_metadata(metadata)
    , m_factory(std::move(factory))
    , m_log(log)
    , m_progress(std::move(progress))
{
}

void NimboraListBuilder::report(const QString& message, int n, int total) const
{
    if (m_progress)
        m_progress(message.arg(n).arg(total), total > 0 ? double(n) / total : 0.0);
}

NimboraAction NimboraListBuilder::make(std::optional<model::ObjectId> id, int type, int direction,
                                       XmlNode record, QString hash, model::Context& context,
                                       const std::shared_ptr<const XmlDocument>& document) const
{
    // Each action of the builder is made here, so that it has its document and context before it
    // is compared, measured or asked for its columns.
    NimboraAction action = m_factory(std::move(id), type, direction, record, std::move(hash));
    action->setDocument(document);
    action->setContext(&context);
    return action;
}

NimboraActionList
NimboraListBuilder::createSyncItemsFromXML(const std::shared_ptr<const XmlDocument>& document,
                                           int processType, model::Context& context) const
{
    NimboraActionList list;
    // Every local item by its cloud identity; a later item with the same hash replaces an
    // earlier one.
    model::FetchRequest request;
    request.entityName = m_metadata.collectibleEntityName();
    QHash<QString, model::ObjectId> local;
    std::vector<QString> order; // first-seen order of the hashes, for the leftovers
    for (const model::Object* object : context.fetch(request).objects) {
        const auto* item = dynamic_cast<const model::CBCollectible*>(object);
        if (!item || item->NimboraHash().isEmpty())
            continue;
        // The test has to come before the insert: a repeated hash then enters the order once,
        // while the map takes the newer id.
        if (!local.contains(item->NimboraHash()))
            order.push_back(item->NimboraHash());
        local.insert(item->NimboraHash(), item->objectID());
    }

    const std::vector<XmlNode> records =
        document ? document->root().select(itemXPath()) : std::vector<XmlNode>();
    const int total = int(records.size());

    if (processType == kNimboraFetchCover) {
        int n = 0;
        for (const XmlNode& record : records) {
            report(QStringLiteral("Processing covers %1 out of %2"), ++n, total);
            const QString hash = hashOf(record);
            // A cover can only go up for an item that exists on both sides, so records with an
            // empty or locally unknown hash are passed over.
            const auto twin = local.constFind(hash);
            if (hash.isEmpty() || twin == local.constEnd())
                continue;
            NimboraAction action =
                make(*twin, kNimboraUploadCover, kNimboraUp, record, hash, context, document);
            action->addTableColumnValuesToDict();
            if (action->canUploadCover())
                list.actions.push_back(std::move(action));
        }
        return list;
    }

    // Any process type other than fetch down is handled as an upload from here on.
    const int direction = processType == kNimboraFetchDown ? kNimboraDown : kNimboraUp;
    if (m_log)
        m_log->startRun();
    // The time is taken once, so the comparisons of one run share the same stamp.
    const NimboraCompareRun run{m_log, QDateTime::currentDateTime().toString()};
    int n = 0;
    for (const XmlNode& record : records) {
        report(QStringLiteral("Processing TAV Cloud item %1 out of %2"), ++n, total);
        const QString hash = hashOf(record);
        if (hash.isEmpty())
            continue;
        NimboraAction action;
        if (const auto twin = local.find(hash); twin != local.end()) {
            action = make(*twin, kNimboraUpdate, direction, record, hash, context, document);
            // The id was copied into the action above, before the erase makes the iterator
            // invalid. The twin leaves the map even if the comparison then finds no difference;
            // otherwise an unchanged item would turn up again among the leftovers.
            local.erase(twin);
            // This comes before the comparison because an item whose fields all agree can still
            // need the cloud's cover.
            if (direction == kNimboraDown)
                determineCoverDownload(action, list.coverDownloads);
            if (action->compareWithCollectible(run) == 0)
                continue;
        } else {
            // The direction number doubles as the action type: a cloud-only record takes the
            // direction itself, a local-only item below takes 1 - direction. With cloud records A
            // and B and local items B and C, A gets the first, B becomes an update or is dropped
            // as equal, and C gets the second.
            action = make(std::nullopt, direction, direction, record, hash, context, document);
            if (direction == kNimboraDown)
                determineCoverDownload(action, list.coverDownloads);
        }
        action->addTableColumnValuesToDict();
        list.actions.push_back(std::move(action));
    }

    const int leftovers = int(local.size());
    n = 0;
    for (const QString& hash : order) {
        // The order list still holds the matched hashes, which are gone from the map and skipped
        // here. It is walked instead of the map because a QHash has no stable order.
        const auto twin = local.constFind(hash);
        if (twin == local.constEnd())
            continue;
        report(QStringLiteral("Processing local item %1 out of %2"), ++n, leftovers);
        NimboraAction action =
            make(*twin, 1 - direction, direction, XmlNode(), hash, context, document);
        action->addTableColumnValuesToDict();
        list.actions.push_back(std::move(action));
    }
    return list;
}

void NimboraListBuilder::determineCoverDownload(const NimboraAction& action, NimboraActions& queue)
{
    const XmlNode record = action->xmlNode();
    if (!record)
        return;
    const std::vector<XmlNode> sizes = record.select(QStringLiteral("coverfrontfilesize"));
    if (sizes.empty())
        return;
    // Text that is not a number reads as 0, and a cloud size of 0 skips the comparison and queues
    // the cover.
    const qint64 cloud = sizes.back().text().trimmed().toLongLong();
    if (cloud != 0) {
        const qint64 mine = localCoverSize(*action);
        // With a cloud size of 5001, local files of 5001 and 5000 bytes both count as the same
        // cover; one of 4990 is queued.
        if (mine == cloud || mine == cloud - 1)
            return;
    }
    queue.push_back(action);
}

void NimboraListBuilder::sort(NimboraActions& actions)
{
    // Being stable, the sort leaves actions that compare equal in the order the builder gave them.
    std::stable_sort(
        actions.begin(), actions.end(),
        [](const NimboraAction& a, const NimboraAction& b) { return a->sortCompare(*b) < 0; });
}

} // namespace cv::sync
