// Deleting and merging the values of the shown pick list. Both work on the context directly,
// save it and cannot be undone; both mark the items whose values change for the sync.

#include "userfields/LookupItemListController.h"

#include "document/DocumentUndoStack.h"
#include "foundation/Alerts.h"
#include "foundation/CBDebugger.h"
#include "model/core/SortDescriptor.h"
#include "model/entities/CBCharacter.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBCreator.h"
#include "model/entities/CBItem.h"
#include "model/entities/CBProxyLookupProtocol.h"
#include "model/entities/CBUserDefinedValue.h"
#include "model/entities/ItemUserDefinedValues.h"
#include "model/store/Context.h"
#include "userfields/PickListKeys.h"

#include <QSet>

#include <algorithm>

namespace cv::userfields
{
namespace
{

// Undo registration stays off while values are deleted or merged, whatever flow opened the
// manager: these changes are saved at once and cannot be taken back.
class RegistrationOff
{
public:
    explicit RegistrationOff(document::DocumentUndoStack& undo)
        : m_undo(undo)
        , m_was(undo.isRegistrationEnabled())
    {
        m_undo.setRegistrationEnabled(false);
    }
    ~RegistrationOff() { m_undo.setRegistrationEnabled(m_was); }
    RegistrationOff(const RegistrationOff&) = delete;
    RegistrationOff& operator=(const RegistrationOff&) = delete;

private:
    document::DocumentUndoStack& m_undo;
    bool m_was;
};

qint64 usedCount(const model::CBItem& value)
{
    const auto* naming = dynamic_cast<const model::CBProxyLookupProtocol*>(&value);
    return naming ? naming->used() : 0;
}

bool equalForMerge(model::Object* first, model::Object* second)
{
    if (auto* a = dynamic_cast<model::CBCreator*>(first)) {
        auto* b = dynamic_cast<model::CBCreator*>(second);
        return b && a->compareForMerge(*b);
    }
    if (auto* a = dynamic_cast<model::CBCharacter*>(first)) {
        auto* b = dynamic_cast<model::CBCharacter*>(second);
        return b && a->compareForMerge(*b);
    }
    return false;
}

// The items among the objects of `lists`, each once.
std::vector<model::CBItem*> itemsAmong(const std::vector<std::vector<model::Object*>>& lists)
{
    std::vector<model::CBItem*> items;
    QSet<model::CBItem*> seen;
    for (const std::vector<model::Object*>& objects : lists)
        for (model::Object* object : objects) {
            auto* item = dynamic_cast<model::CBItem*>(object);
            if (item && !seen.contains(item)) {
                seen.insert(item);
                items.push_back(item);
            }
        }
    return items;
}

QString idList(const QStringList& ids)
{
    return ids.join(QLatin1Char(';'));
}

} // namespace

// --- Delete -----------------------------------------------------------------------------------

std::vector<model::Object*>
LookupItemListController::prepareForRemoval(model::CBItem&, std::vector<model::Object*>&)
{
    return {};
}

void LookupItemListController::removeLookupItemClicked()
{
    if (m_selection.empty() || isPanelOpen())
        return;
    qint64 used = 0;
    for (const CBProxyLookupListItem* proxy : m_selection)
        used += usedCount(proxy->item());
    if (used == 0) {
        removeSelectedObjects();
        return;
    }
    const CBEditLookupMetadata row = currentRow();
    const QString name = CBEditLookupMetadataIsNull(row) ? QString() : listName(lastList());
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    question.title = QStringLiteral("Some items are in use");
    question.message = QStringLiteral("This value is still in use. Delete anyway? (Deleting will "
                                      "clear this value from all %1 fields) ")
                           .arg(name);
    question.buttons = {QStringLiteral("No"), QStringLiteral("Yes")};
    question.defaultButton = 0;
    question.escapeButton = 0;
    if (m_services.alerts.ask(question) == 1)
        removeSelectedObjects();
}

void LookupItemListController::removeSelectedObjects()
{
    const RegistrationOff off(m_services.undo);
    const bool userDefined = PickListKeys::isUserDefined(lastList());
    const QString metaKey = currentMetaKey();
    const std::vector<CBProxyLookupListItem*> selected = m_selection;
    std::vector<model::Object*> toDelete;
    std::vector<model::CBItem*> collected;
    QSet<model::CBItem*> seen;
    // Gathered first, so that the bar knows how many items there are.
    std::vector<std::vector<model::Object*>> affectedOf;
    qsizetype count = 0;
    for (CBProxyLookupListItem* proxy : selected) {
        affectedOf.push_back(prepareForRemoval(proxy->item(), toDelete));
        count += qsizetype(affectedOf.back().size());
    }
    // Each item is marked for the sync, then loses the value.
    StepReporter progress(m_progress, 2 * count, stopWhere());
    for (size_t n = 0; n < selected.size() && !progress.stopped(); ++n) {
        model::CBItem& value = selected[n]->item();
        const std::vector<model::Object*>& affected = affectedOf[n];
        if (!coversAllUses(value))
            m_itemTextsStale = true;
        // The items lose the value: the sync must send them again.
        markItemsUsingDirty(value, affected, &progress);
        const QString id = QString::number(value.uniqueID());
        for (model::Object* object : affected) {
            if (!progress.itemDone())
                break;
            auto* item = dynamic_cast<model::CBItem*>(object);
            if (!item)
                continue;
            if (!seen.contains(item)) {
                seen.insert(item);
                collected.push_back(item);
            }
            item->prepareItemForBeginEdit();
            removeSelectedObjectFromItem(value, *item);
            // A user-defined list's items drop the value's id from their stored values while
            // the value still exists, so that each item is written once, in the one save below.
            // Other lists leave the stored values as they are: rewriting them would compress
            // each item's values again for nothing.
            if (userDefined) {
                model::ItemUserDefinedValues& values = item->userDefinedValues();
                if (model::CBUserDefinedValue* stored =
                        values.getUserDefinedValueForMetaKey(metaKey)) {
                    stored->removeItemsFromCheckListByIDs(id, *item);
                    // The item held only this value: it holds none now, not an empty one.
                    values.dropEmptyValueForMetaKey(metaKey);
                }
                item->setUDFXML(true);
            }
        }
    }
    if (progress.stopped()) {
        // Marked items read their texts again too, not only those that lost the value.
        takeBackStopped(itemsAmong(affectedOf));
        progress.finished();
        return;
    }
    // The values go once every item is done: until then a stop leaves them as they were.
    for (CBProxyLookupListItem* proxy : selected)
        m_services.context.deleteObject(proxy->item());
    for (model::Object* object : toDelete)
        m_services.context.deleteObject(*object);
    m_table.remove(selected);
    m_selection.clear();
    progress.storing();
    // One save: the values go and their items are written once, whole or not at all.
    const bool saved = saveContext();
    for (model::CBItem* item : collected) {
        item->prepareItemForEndEdit();
        item->reloadTransients();
    }
    // Whatever reloading the items' texts changed, nothing as a rule; after a refused save the
    // user has heard of it once, and the next save writes both.
    if (saved)
        saveContext();
    progress.finished();
    updateCount();
    setMergeControls();
    emit selectionChangedHere();
}

StepReporter::Stop LookupItemListController::stopWhere() const
{
    // A stop discards the context's unsaved changes: it is offered only while they are all this
    // command's own. A flow that left changes of its own unsaved (an edit under way) runs on.
    return m_services.context.hasChanges() ? StepReporter::Stop::Never
                                           : StepReporter::Stop::BetweenItems;
}

void LookupItemListController::takeBackStopped(const std::vector<model::CBItem*>& touched)
{
    // Nothing was stored: every item and value goes back to what the store holds, and the items
    // read their values and texts from it again.
    m_services.context.rollback();
    for (model::CBItem* item : touched) {
        item->prepareItemForEndEdit();
        item->loadFromUDFXML();
        item->reloadTransients();
    }
}

void LookupItemListController::markItemsUsingDirty(model::CBItem& value,
                                                   const std::vector<model::Object*>& affected,
                                                   StepReporter* progress)
{
    // Each item is marked once, however many ways lead to it: marking rewrites its stored
    // values, which for thousands of items is the larger part of the step.
    QSet<model::CBCollectible*> marked;
    const auto mark = [&marked](model::Reflectable* object) {
        auto* collectible = dynamic_cast<model::CBCollectible*>(object);
        if (!collectible) {
            // A section stands for the item it belongs to.
            if (auto* item = dynamic_cast<model::CBItem*>(object))
                collectible = dynamic_cast<model::CBCollectible*>(item->collectible());
        }
        if (collectible && !marked.contains(collectible)) {
            marked.insert(collectible);
            if (!collectible->getDirty())
                collectible->setDirty(true);
            // The value may leave lists of the item's that were never read, which tell the item
            // nothing: its whole search text is built again when saved.
            collectible->markSearchTextStale();
        }
    };
    for (model::Object* object : affected) {
        if (progress && !progress->itemDone())
            return;
        mark(object);
    }
    for (model::Reflectable* related : relatedCollectibles(value))
        mark(related);
    // Persons reach their items through their credit and appearance records.
    for (const QString& keyPath : currentRow().getCollectibleKeyPath) {
        const model::Value reached = value.valueForKeyPath(keyPath);
        for (model::Reflectable* object : reached.toObjects())
            mark(object);
    }
}

// --- Merge ------------------------------------------------------------------------------------

void LookupItemListController::setMergeControls()
{
    emit mergeControlsChanged();
}

bool LookupItemListController::isMergeEnabled() const
{
    return m_selection.size() > 1 && m_allowLookupItemMerge;
}

QStringList LookupItemListController::mergeTitles() const
{
    QStringList titles;
    if (!isMergeEnabled())
        return titles;
    for (const CBProxyLookupListItem* proxy : m_selection) {
        const QString name = proxy->item().valueForKey(u"DisplayName").toString();
        titles.append(name.isEmpty() ? QStringLiteral("<Unnamed Item>") : name);
    }
    return titles;
}

void LookupItemListController::doMerge(int index)
{
    if (!isMergeEnabled() || index < 0 || index >= int(m_selection.size()))
        return;
    performMerge(m_selection[size_t(index)]->item());
}

void LookupItemListController::doMergeToMostUsed()
{
    if (!isMergeEnabled())
        return;
    model::CBItem* best = nullptr;
    qint64 bestCount = -1;
    // Among equal counts the later value wins.
    for (CBProxyLookupListItem* proxy : m_selection) {
        const qint64 count = usedCount(proxy->item());
        if (count >= bestCount) {
            best = &proxy->item();
            bestCount = count;
        }
    }
    if (best)
        performMerge(*best);
}

void LookupItemListController::performMerge(model::CBItem& target)
{
    AlertQuestion question;
    question.style = AlertStyle::Warning;
    question.title = QStringLiteral("Confirm merge");
    question.message =
        QStringLiteral("Are you sure you want to merge the %1 selected items into item \"%2\"?")
            .arg(m_selection.size())
            .arg(target.valueForKey(u"DisplayName").toString());
    question.buttons = {QStringLiteral("Yes"), QStringLiteral("No")};
    question.defaultButton = 0;
    question.escapeButton = 1;
    if (m_services.alerts.ask(question) == 0)
        mergeInto(target);
}

void LookupItemListController::mergeInto(model::CBItem& target)
{
    const RegistrationOff off(m_services.undo);
    saveCurrentSortKey();
    CBEditLookupMetadata row = currentRow();
    const bool hasRow = !CBEditLookupMetadataIsNull(row);
    if (hasRow && PickListKeys::isUserDefined(lastList())) {
        // A user-defined value's "Collectibles" holds its items and sections alike, and adding
        // them puts each where it belongs; a list of sections alone names no pair of its own,
        // and its merged values would otherwise go with their sections' uses.
        row.getMergeKeyPaths = {QStringLiteral("Collectibles")};
        row.setMergeSelectors = {QStringLiteral("addCollectibles:")};
    }
    const qsizetype pairs = std::min(row.getMergeKeyPaths.size(), row.setMergeSelectors.size());
    std::vector<model::Object*> toDelete;
    QStringList ids;
    // The items that leave a merged value for the kept one, each once: only they show another
    // name now; the kept value's other items, tens of thousands at times, stay as they were.
    std::vector<model::CBItem*> moved;
    QSet<model::CBItem*> seen;
    const auto noteMoved = [&moved, &seen](model::Reflectable* object) {
        auto* item = dynamic_cast<model::CBItem*>(object);
        if (item && !seen.contains(item)) {
            seen.insert(item);
            moved.push_back(item);
        }
    };
    // Gathered first, so that the bar knows how many items there are.
    std::vector<std::vector<model::Object*>> affectedOf;
    qsizetype count = 0;
    for (CBProxyLookupListItem* proxy : m_selection) {
        affectedOf.push_back(&proxy->item() == &target ? std::vector<model::Object*>()
                                                       : getAffectedItems(proxy->item()));
        count += qsizetype(affectedOf.back().size());
    }
    StepReporter progress(m_progress, count, stopWhere());
    for (size_t n = 0; n < m_selection.size(); ++n) {
        model::CBItem& source = m_selection[n]->item();
        if (&source == &target)
            continue;
        markItemsUsingDirty(source, affectedOf[n], &progress);
        if (progress.stopped()) {
            std::vector<model::CBItem*> touched = itemsAmong(affectedOf);
            touched.insert(touched.end(), moved.begin(), moved.end());
            takeBackStopped(touched);
            progress.finished();
            return;
        }
        ids.append(QString::number(source.uniqueID()));
        if (!hasRow)
            continue;
        if (!coversAllUses(source))
            m_itemTextsStale = true;
        for (model::Object* object : affectedOf[n])
            noteMoved(object);
        for (qsizetype i = 0; i < pairs; ++i) {
            const model::ObjectList users =
                source.valueForKey(row.getMergeKeyPaths.at(i)).toObjects();
            for (model::Reflectable* user : users)
                noteMoved(user);
            if (!users.isEmpty())
                target.perform(row.setMergeSelectors.at(i), {model::Value(users)});
        }
        toDelete.push_back(&source);
    }
    if (!hasRow) {
        progress.finished();
        return;
    }
    if (PickListKeys::isUserDefined(lastList()) && !ids.isEmpty()) {
        // Only an item that held a merged value has a merged id in its stored values.
        const QString metaKey = currentMetaKey();
        const QString merged = idList(ids);
        const QString kept = QString::number(target.uniqueID());
        for (model::CBItem* item : moved)
            item->userDefinedValues().mergeItemsForMetaKey(metaKey, merged, kept);
    }
    // One save at the end: every item that used a merged value is written once, and the merge
    // is stored whole or not at all.
    if (!row.duplicateKeyPath.isEmpty())
        removeMergedDuplicateRecords(target, row, toDelete);
    for (model::Object* object : toDelete) {
        CV_DEBUG(
            QStringLiteral("Deleting: %1").arg(object->valueForKey(u"DisplayName").toString()));
        m_services.context.deleteObject(*object);
    }
    for (model::CBItem* item : moved)
        item->reloadTransients();
    progress.storing();
    saveContext();
    progress.finished();
    m_selection.clear();
    reloadMainTableWithFolderKey(PickListKeys::isUserDefined(lastList()) ? currentMetaKey()
                                                                         : lastList());
}

void LookupItemListController::removeMergedDuplicateRecords(model::CBItem& target,
                                                            const CBEditLookupMetadata& row,
                                                            std::vector<model::Object*>& toDelete)
{
    const model::ObjectList all = target.valueForKey(row.duplicateKeyPath).toObjects();
    const auto marked = [&toDelete](model::Object* object) {
        return std::find(toDelete.begin(), toDelete.end(), object) != toDelete.end();
    };
    for (const QString& itemKey : row.itemKeyPaths) {
        std::vector<model::Object*> records;
        for (model::Reflectable* object : all) {
            auto* record = dynamic_cast<model::Object*>(object);
            if (record && !record->valueForKey(itemKey).isNil())
                records.push_back(record);
        }
        model::SortDescriptors order{model::SortDescriptor(itemKey + QStringLiteral(".UniqueID"))};
        if (!row.mergeSortDescriptor.isEmpty())
            order.push_back(model::SortDescriptor(row.mergeSortDescriptor));
        std::stable_sort(records.begin(), records.end(),
                         [&order](const model::Object* a, const model::Object* b) {
                             return model::compareBy(order, *a, *b) < 0;
                         });
        for (size_t i = 0; i + 1 < records.size(); ++i) {
            model::Object* first = records[i];
            model::Object* second = records[i + 1];
            if (marked(first) || marked(second)) {
                CV_DEBUG(QStringLiteral("Object already marked for deletion, skipping!"));
                continue;
            }
            if (equalForMerge(first, second)) {
                CV_DEBUG(QStringLiteral("Items are equal!"));
                toDelete.push_back(first);
            }
        }
    }
}

} // namespace cv::userfields
