/*
 * Keeps for each host the list of records last exported to it, as a property list in the
 * preferences, and works out what changed since. calculateMobileChanges() compares such a list
 * with the present items and returns inserts, updates and removals, all ticked; recordUpdate()
 * folds the inserts and removals still ticked into the stored list, while recordReplace() starts
 * it anew. Both comparisons walk two lists in step and depend on ascending unique IDs, so they
 * sort first.
 */
#include "exchange/MobileExportRecords.h"

#include "document/PreferenceStores.h"
#include "foundation/CBDebugger.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace cv::exchange
{

namespace
{

void sortById(SyncRecords& records)
{
    std::stable_sort(records.begin(), records.end(), [](const SyncRecord& a, const SyncRecord& b) {
        return a->uniqueID() < b->uniqueID();
    });
}

QString idList(const SyncRecords& records)
{
    QStringList ids;
    for (const SyncRecord& record : records)
        ids << QString::number(record->uniqueID());
    return u'(' + ids.join(u", "_s) + u')';
}

// Unticked changes are passed over: an unticked removal leaves its record in the stored list, so
// the next comparison finds it again while the item is still gone.
SyncRecords tickedWithStatus(const SyncRecords& changes, unsigned status)
{
    SyncRecords result;
    for (const SyncRecord& change : changes)
        if (change->syncStatus() == status && change->toProcess())
            result.push_back(change);
    return result;
}

} // namespace

QVariantMap CBSavedMobileDevice::toPropertyList() const
{
    QVariantList records;
    for (const SyncRecord& record : syncArray)
        records << record->toPropertyList();
    return {{u"idString"_s, idString},
            {u"lastExportDate"_s, lastExportDate.toUTC()},
            {u"syncArray"_s, records}};
}

// A missing or invalid date, or a single entry that is not a map, rejects the whole device, since
// a partial list would make exported items look new to calculateMobileChanges(). A missing
// syncArray is accepted as an empty list.
std::optional<CBSavedMobileDevice> CBSavedMobileDevice::fromPropertyList(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant date = map.value(u"lastExportDate"_s);
    const QVariant records = map.value(u"syncArray"_s);
    if (date.typeId() != QMetaType::QDateTime || !date.toDateTime().isValid() ||
        (records.isValid() && records.typeId() != QMetaType::QVariantList))
        return std::nullopt;
    CBSavedMobileDevice device;
    device.idString = map.value(u"idString"_s).toString();
    device.lastExportDate = date.toDateTime();
    for (const QVariant& entry : records.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        auto record = std::make_shared<CBSyncComic>();
        record->readPropertyList(entry.toMap());
        device.syncArray.push_back(std::move(record));
    }
    return device;
}

QString MobileExportRecords::idString(const QString& hostName)
{
    return u"EXPORT_"_s + hostName;
}

std::optional<CBSavedMobileDevice> MobileExportRecords::load(const QString& hostName) const
{
    return CBSavedMobileDevice::fromPropertyList(
        m_preferences.preferenceForKey(idString(hostName)));
}

void MobileExportRecords::store(const CBSavedMobileDevice& device)
{
    m_preferences.setPreference(device.toPropertyList(), device.idString);
}

void MobileExportRecords::recordReplace(const QString& hostName, const SyncRecords& items,
                                        const QDateTime& now)
{
    CBDebugger::addDebug(u"Overwrite last"_s);
    CBSavedMobileDevice device;
    device.idString = idString(hostName);
    device.lastExportDate = now;
    device.syncArray = items;
    store(device);
}

// False when nothing readable is stored for the host; nothing is written then, as there is no list
// to apply the changes to.
bool MobileExportRecords::recordUpdate(const QString& hostName, const SyncRecords& changes,
                                       const QDateTime& now)
{
    std::optional<CBSavedMobileDevice> device = load(hostName);
    if (!device) {
        CBDebugger::addDebug(u"Error!"_s);
        return false;
    }
    CBDebugger::addDebug(u"Recording changes"_s);
    device->idString = idString(hostName);
    device->lastExportDate = now;

    // Inserts come first and the surviving old records follow: old 1, 2, 3 with insert 5 and
    // removal 2 gives 5, 1, 3. The stored order is thus not by ID, and each merge has to sort
    // again.
    SyncRecords result = tickedWithStatus(changes, CBSyncCollectible::Insert);
    const SyncRecords inserts = result;
    CBDebugger::addDebug(u"Inserts: "_s + idList(inserts));
    SyncRecords removals = tickedWithStatus(changes, CBSyncCollectible::Removal);
    CBDebugger::addDebug(u"Deletes: "_s + idList(removals));

    SyncRecords old = device->syncArray;
    sortById(old);
    sortById(removals);
    size_t d = 0;
    size_t i = 0;
    // The smaller ID decides. Equal IDs drop the old record, a smaller removal has no match in the
    // list and is only logged, and a smaller old ID is kept. Updates play no part, since their
    // records stay in the list.
    while (d < removals.size() && i < old.size()) {
        const qint64 removed = removals[d]->uniqueID();
        const qint64 kept = old[i]->uniqueID();
        if (removed == kept) {
            ++d;
            ++i;
        } else if (removed < kept) {
            CBDebugger::addDebug(u"Things are going wrong!!! Check it out asap"_s);
            ++d;
        } else {
            result.push_back(old[i++]);
        }
    }
    for (; d < removals.size(); ++d)
        CBDebugger::addDebug(u"Things are going wrong!"_s);
    for (; i < old.size(); ++i)
        result.push_back(old[i]);

    CBDebugger::addDebug(u"AFTER:"_s);
    CBDebugger::addDebug(u"Inserts: "_s + idList(inserts));
    CBDebugger::addDebug(u"Deletes: "_s + idList(removals));
    CBDebugger::addDebug(u"LastExp: "_s + idList(old));
    CBDebugger::addDebug(u"Results: "_s + idList(result));
    // The stored records are plain again: the change kind belongs to the list, not the device.
    SyncRecords stored;
    // Fresh objects are stored, so the records shared with the caller's change list keep their
    // kind there.
    for (const SyncRecord& record : result) {
        auto copy = std::make_shared<CBSyncComic>();
        copy->readPropertyList(record->toPropertyList());
        stored.push_back(std::move(copy));
    }
    device->syncArray = std::move(stored);
    store(*device);
    return true;
}

// Stored 1, 2, 4 against items 2, 3, 4 gives removal 1, then insert 3; 2 and 4 are in both and
// become updates only when edited after lastExportDate. An edit at exactly that moment does not
// count.
SyncRecords calculateMobileChanges(const QDateTime& lastExportDate, SyncRecords stored,
                                   std::vector<MobileChangeItem> items,
                                   const std::function<void(double)>& progress)
{
    sortById(stored);
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.uniqueID < b.uniqueID; });
    const double total = double(stored.size() + items.size());
    // Called before each step, so the last value stays below 100: three stored records and three
    // items, as in the example above, report 0, 16.7, 50 and 66.7.
    auto report = [&](size_t i, size_t j) {
        if (progress && total > 0)
            progress(double(i + j) / total * 100.0);
    };
    // For updates and removals this changes the stored record object itself, not a copy;
    // makeRecord() is called for inserts only.
    auto append = [](SyncRecords& out, SyncRecord record, unsigned status) {
        record->setSyncStatus(status);
        record->silentlySetToProcess(true);
        out.push_back(std::move(record));
    };

    SyncRecords changes;
    size_t i = 0;
    size_t j = 0;
    while (i < stored.size() && j < items.size()) {
        const qint64 a = stored[i]->uniqueID();
        const qint64 b = items[j].uniqueID;
        report(i, j);
        if (a == b) {
            // An item without an edit date has not been edited since.
            if (items[j].lastEditDate.isValid() && lastExportDate < items[j].lastEditDate)
                append(changes, stored[i], CBSyncCollectible::Update);
            ++i;
            ++j;
        } else if (a > b) {
            append(changes, items[j++].makeRecord(), CBSyncCollectible::Insert);
        } else {
            append(changes, stored[i++], CBSyncCollectible::Removal);
        }
    }
    // At most one of the two lists has anything left: stored records past the last item are gone,
    // and items past the last stored record are new.
    for (; i < stored.size(); ++i) {
        report(i, j);
        append(changes, stored[i], CBSyncCollectible::Removal);
    }
    for (; j < items.size(); ++j) {
        report(i, j);
        append(changes, items[j].makeRecord(), CBSyncCollectible::Insert);
    }
    return changes;
}

} // namespace cv::exchange
