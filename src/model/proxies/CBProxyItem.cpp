/*
 * Groups the related records of several collectibles into proxies and turns one edit of a proxy
 * into changes on its records. proxiesOfClass walks the items and proxyForObject merges matching
 * records; m_items then holds the records, m_collectibles the items, and m_ownRecords the record
 * that goes with an item. The last managed record speaks for the whole group. Linked values reach
 * the records only between prepareItemForBeginEdit and prepareItemForEndEdit, while check changes
 * run the add and remove selectors at any time.
 */
#include "model/proxies/CBProxyItem.h"

#include "model/core/ClassBuilder.h"
#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBPerson.h"
#include "model/entities/ItemDateTexts.h"
#include "model/proxies/ProxyClasses.h"
#include "model/proxies/ProxyUndoGroup.h"

namespace cv::model
{

namespace
{

QString draggingIcon(const CBProxyItem&)
{
    return QStringLiteral(":/bundle/Images/drag-icon.png");
}

QString editIcon(const CBProxyItem&)
{
    return QStringLiteral(":/bundle/Images/edit-inlist-16x16.png");
}

// The check state as a key reads it; the getter is virtual, so the multiple-edit variant answers
// its stored choice.
qint64 checkedByKey(const CBProxyItem& proxy)
{
    return proxy.isChecked();
}

void setCheckedByKey(CBProxyItem& proxy, qint64 state)
{
    proxy.setIsChecked(int(state));
}

// Null, an object that is not a stored Object and a deleted one all count as not live, so callers
// need no null check of their own.
bool isLive(const Reflectable* object)
{
    const auto* stored = dynamic_cast<const Object*>(object);
    return stored && !stored->isDeleted();
}

} // namespace

// Keys declared without a setter are read-only. Subclasses pass this info as the parent of their
// own, and the linked keys they name must be settable, because prepareItemForBeginEdit sets them
// by key.
const ClassInfo& CBProxyItem::staticClassInfo()
{
    static const auto info =
        ClassBuilder<CBProxyItem>(QStringLiteral("CBProxyItem"))
            .derived(QStringLiteral("DisplayName"), &CBProxyItem::DisplayName,
                     &CBProxyItem::setDisplayName)
            .derived(QStringLiteral("FirstName"), &CBProxyItem::FirstName,
                     &CBProxyItem::setFirstName)
            .derived(QStringLiteral("LastName"), &CBProxyItem::LastName, &CBProxyItem::setLastName)
            .derived(QStringLiteral("SortName"), &CBProxyItem::SortName)
            .derived(QStringLiteral("PersonUniqueID"), &CBProxyItem::PersonUniqueID)
            .derived(QStringLiteral("theSortName"), &CBProxyItem::theSortName)
            .derived(QStringLiteral("isChecked"), &checkedByKey, &setCheckedByKey)
            .derived(QStringLiteral("itemPrepared"), &CBProxyItem::itemPrepared)
            .derived(QStringLiteral("keyPath"), &CBProxyItem::keyPath)
            .derived(QStringLiteral("DraggingIcon"), &draggingIcon)
            .derived(QStringLiteral("EditIcon"), &editIcon)
            .derived(QStringLiteral("description"), &CBProxyItem::description)
            .op(QStringLiteral("prepareItemForBeginEdit"), &CBProxyItem::prepareItemForBeginEdit)
            .op(QStringLiteral("prepareItemForEndEdit"), &CBProxyItem::prepareItemForEndEdit)
            .op(QStringLiteral("remove"), &CBProxyItem::remove)
            .op(QStringLiteral("reverseBack:"), &CBProxyItem::reverseBack)
            .build();
    return *info;
}

CBProxyItem::CBProxyItem() = default;
CBProxyItem::~CBProxyItem() = default;

// An empty add or remove selector makes setIsChecked do nothing, and an empty key path makes
// holdsValue answer false for each item.
CBProxyItem::CBProxyItem(QString keyPath, QString addSelector, QString removeSelector)
    : m_keyPath(std::move(keyPath))
    , m_addSelector(std::move(addSelector))
    , m_removeSelector(std::move(removeSelector))
{
}

// --- Building --------------------------------------------------------------------------------

ProxyList CBProxyItem::proxiesOfClass(QStringView className, const QString& keyPath,
                                      const ObjectList& collectibles)
{
    ProxyList proxies;
    if (collectibles.isEmpty() || !isProxyClass(className))
        return proxies;
    proxies.reserve(size_t(collectibles.size()));
    // The related records tell the edit window which kind of item they are shown for.
    QString current = collectibles.last()->classInfo().className();
    // "CBComic" becomes "Comic". The name comes from the last collectible and is used for the
    // records of all of them.
    current.remove(QStringLiteral("CB"));
    for (Reflectable* collectible : collectibles) {
        const Value related = collectible->valueForKeyPath(keyPath);
        // A to-many value gives its members, a to-one value a list of one, and a nil value an
        // empty list, so the loop below handles all three alike.
        const ObjectList members = related.isCollection() ? related.toObjects()
                                   : related.toObject()   ? ObjectList{related.toObject()}
                                                          : ObjectList{};
        for (Reflectable* member : members) {
            auto* record = dynamic_cast<CBItem*>(member);
            if (!record)
                continue;
            record->setCurrentCollectible(current);
            proxyForObject(proxies, className, record);
        }
    }
    return proxies;
}

// Finds the first proxy whose last record equals the related one under each compare key, and makes
// a new proxy when there is none. The list owns the result; null comes back only for a null record
// or a class name that newProxy cannot make.
CBProxyItem* CBProxyItem::proxyForObject(ProxyList& proxies, QStringView className, Object* related)
{
    if (!related)
        return nullptr;
    auto* record = dynamic_cast<CBItem*>(related);
    Object* item = record ? record->collectible() : nullptr;
    for (const auto& proxy : proxies) {
        const Reflectable* representative = proxy->lastManagedItem();
        if (!representative)
            continue;
        bool equal = true;
        for (const QString& key : proxy->compareKeys()) {
            const Value mine = related->valueForKey(key);
            // A record without a value under a compare key is a proxy of its own.
            if (mine.isNil() || !(mine == representative->valueForKey(key))) {
                equal = false;
                break;
            }
        }
        // A proxy takes one record per item. If comic A credits the same person twice in one role
        // and comic B once, A's first credit and B's share a proxy, while A's second credit gets
        // another.
        if (!equal || (item && proxy->m_collectibles.contains(item)))
            continue;
        proxy->addRecord(item, related);
        return proxy.get();
    }
    std::unique_ptr<CBProxyItem> made = newProxy(className);
    if (!made)
        return nullptr;
    // The new proxy must hold its record before the next call, since a proxy without a last record
    // is passed over in the search above.
    made->addRecord(item, related);
    // A record of a story names no comic; its own context is the same document's.
    made->m_context = item ? item->context() : related->context();
    proxies.push_back(std::move(made));
    return proxies.back().get();
}

// Items added this way get no entry in m_ownRecords. On a fresh proxy relatedFor therefore answers
// the last item for each collectible, which suits a value that many items share.
void CBProxyItem::initWithManagedCollectibles(const ObjectList& collectibles,
                                              const ObjectList& items)
{
    setCollectibles(collectibles);
    m_items.clear();
    addItems(items);
    if (!m_collectibles.isEmpty())
        if (const auto* last = dynamic_cast<const Object*>(m_collectibles.last()))
            m_context = last->context();
}

// Makes one new record per collectible, all within one undo group.
void CBProxyItem::initWithNewItems(const ObjectList& collectibles, const QString& entityName,
                                   const CBItem::PropertyValues& values, ObjectContext& context)
{
    m_context = &context;
    const ProxyUndoGroup group(m_context, QStringLiteral("Add"));
    for (Reflectable* collectible : collectibles) {
        CBItem* record = CBItem::newObjectWithEntityName(entityName, context);
        if (!record)
            return; // no such entity: nothing to make for any item
        // The values are set before the add selector runs, so the collectible receives a record
        // that is already filled in.
        for (const auto& [key, value] : values)
            record->setValueForKey(key, value);
        if (!m_addSelector.isEmpty())
            collectible->perform(m_addSelector, {Value(static_cast<Reflectable*>(record))});
        addRecord(collectible, record);
    }
}

// The record is managed even without a collectible. A second record for the same collectible would
// replace the first in m_ownRecords while both stay in m_items; proxyForObject avoids this by
// starting another proxy.
void CBProxyItem::addRecord(Reflectable* collectible, Reflectable* record)
{
    addItem(record);
    if (!collectible)
        return;
    addCollectible(collectible);
    m_ownRecords.insert(collectible, record);
}

// --- Selection and the check -----------------------------------------------------------------

void CBProxyItem::setSelectedCollectibles(const ObjectList& collectibles)
{
    m_selected = collectibles;
    if (m_keyPath.isEmpty())
        return;
    setCollectibles(collectibles);
    // Remembers which items hold the value at the time of selection, so that a later choice of
    // Mixed can bring back exactly this state.
    ObjectList holding;
    for (Reflectable* collectible : collectibles)
        if (holdsValue(collectible))
            holding << collectible;
    setOriginalCollectibles(holding);
    m_originalState = checkStateOf(m_collectibles);
}

Reflectable* CBProxyItem::relatedFor(Reflectable* collectible) const
{
    // A proxy of records (credits, links) has one record per item: each item is checked against
    // its own, and an item without one has nothing to hold (a record belongs to one item only).
    if (!m_ownRecords.isEmpty())
        return m_ownRecords.value(collectible, nullptr);
    return lastManagedItem();
}

// Compares by pointer: another record with equal contents does not count as held. Both to-many and
// to-one values are handled.
bool CBProxyItem::holdsValue(Reflectable* collectible) const
{
    Reflectable* related = relatedFor(collectible);
    if (!collectible || !related || m_keyPath.isEmpty())
        return false;
    const Value held = collectible->valueForKey(m_keyPath);
    return held.isCollection() ? held.toObjects().contains(related) : held.toObject() == related;
}

// With three items of which one holds the value, some is true and all is false, giving Mixed. An
// empty list starts with all false and so gives Unchecked.
int CBProxyItem::checkStateOf(const ObjectList& collectibles) const
{
    bool some = false;
    bool all = !collectibles.isEmpty();
    for (Reflectable* collectible : collectibles) {
        const bool holds = holdsValue(collectible);
        some = some || holds;
        all = all && holds;
    }
    return all ? Checked : some ? Mixed : Unchecked;
}

int CBProxyItem::isChecked() const
{
    return checkStateOf(m_collectibles);
}

// Does nothing without both selectors and a managed record to pass to them.
void CBProxyItem::setIsChecked(int state)
{
    if (m_addSelector.isEmpty() || m_removeSelector.isEmpty() || !lastManagedItem())
        return;
    // Mixed only makes sense as a return to a mixed start. If the items agreed when selected, the
    // request becomes a toggle: Unchecked turns to Checked, any other state to Unchecked.
    if (state == Mixed && m_originalState != Mixed)
        state = isChecked() == Unchecked ? Checked : Unchecked;
    const ProxyUndoGroup group(undoContext(), QStringLiteral("Change %1").arg(m_keyPath));
    switch (state) {
    case Checked:
        performOnEach(m_addSelector, m_collectibles);
        break;
    case Unchecked:
        performOnEach(m_removeSelector, m_collectibles);
        break;
    case Mixed:
        // Removing from all items first undoes additions made since the selection. If only B of A,
        // B and C held the value at first, B alone holds it afterwards, whatever was checked in
        // between.
        performOnEach(m_removeSelector, m_collectibles);
        performOnEach(m_addSelector, m_originalCollectibles);
        break;
    default:
        break; // not a check state
    }
}

// The related record is looked up anew for each item, because credits and links have one per item.
// Items without a record, and deleted items or records, are skipped.
void CBProxyItem::performOnEach(const QString& selector, const ObjectList& collectibles) const
{
    for (Reflectable* collectible : collectibles) {
        Reflectable* related = relatedFor(collectible);
        if (isLive(collectible) && isLive(related))
            collectible->perform(selector, {Value(related)});
    }
}

// Falls back to the context of the last record when the proxy was given none; the result can be
// null if nothing is managed either.
ObjectContext* CBProxyItem::undoContext() const
{
    if (m_context)
        return m_context;
    const auto* last = dynamic_cast<const Object*>(lastManagedItem());
    return last ? last->context() : nullptr;
}

// --- Editing -----------------------------------------------------------------------------------

bool CBProxyItem::prepareItemForBeginEdit()
{
    // The records are prepared before the linked keys are copied, so the proxy picks up the
    // reloaded values and not leftovers of an earlier edit.
    for (Reflectable* item : m_items)
        if (auto* record = dynamic_cast<CBItem*>(item)) {
            // An edit starts from what the record holds now, not from texts of an earlier edit;
            // a record already being edited keeps the texts typed into it.
            if (!record->itemPrepared())
                record->reloadTransients();
            record->prepareItemForBeginEdit();
        }
    // Copied before the proxy counts as prepared, so the copies are not written back.
    if (const Reflectable* representative = lastManagedItem())
        for (const QString& key : linkedKeys())
            setValueForKey(key, representative->valueForKey(key));
    // From here on writeThrough forwards changes of linked keys to the records.
    m_itemPrepared = true;
    return true;
}

// Leaves the prepared state without processing the typed texts in this method; that is the work of
// commitEdits.
bool CBProxyItem::prepareItemForEndEdit()
{
    for (Reflectable* item : m_items)
        if (auto* record = dynamic_cast<CBItem*>(item))
            record->prepareItemForEndEdit();
    m_itemPrepared = false;
    return true;
}

void CBProxyItem::commitEdits(const CBApplicationDelegate& metadata)
{
    processTransientChanges(metadata);
}

// One undo group spans all records, so the edit of several items is undone as one step. Deleted
// records are left alone.
void CBProxyItem::processTransientChanges(const CBApplicationDelegate& metadata)
{
    const ProxyUndoGroup group(undoContext(), QStringLiteral("Edit"));
    for (Reflectable* item : m_items)
        if (auto* record = dynamic_cast<CBItem*>(item); record && isLive(record))
            record->processTransientChanges(metadata);
}

void CBProxyItem::remove()
{
    // The edit ends while the records still exist, and the proxy no longer writes to them
    // afterwards.
    prepareItemForEndEdit();
    if (m_context) {
        const ProxyUndoGroup group(m_context, QStringLiteral("Delete"));
        for (Reflectable* item : m_items) {
            auto* record = dynamic_cast<CBItem*>(item);
            // Only records of the proxy's own context are deleted, because the deletion below goes
            // through that context.
            if (!record || record->isDeleted() || record->context() != m_context)
                continue;
            record->prepareForDelete();
            m_context->deleteObject(*record);
        }
    }
    // Both lists are emptied even when nothing was deleted, so no pointer to a deleted record
    // stays behind. lastManagedItem is null from then on, and setIsChecked has no effect.
    m_items.clear();
    m_ownRecords.clear();
}

// Called by setters after they store their own copy. The value goes on only if the proxy is
// prepared, has records and lists the key in linkedKeys; otherwise the call is silently ignored
// and the proxy's copy alone has changed.
void CBProxyItem::writeThrough(const QString& key, const Value& value)
{
    if (!m_itemPrepared || m_items.isEmpty() || !linkedKeys().contains(key))
        return;
    const ProxyUndoGroup group(undoContext(), QStringLiteral("Edit"));
    for (Reflectable* item : m_items)
        if (isLive(item))
            item->setValueForKey(key, value);
}

// --- The lists ---------------------------------------------------------------------------------

Object* CBProxyItem::lastManagedItem() const
{
    // The record added last represents the group: its values fill the linked keys, and subclasses
    // find their person through it.
    return m_items.isEmpty() ? nullptr : dynamic_cast<Object*>(m_items.last());
}

// Keeps the order of first addition and refuses null and duplicates. Adding a known record again
// returns false and does not make it the last one.
bool CBProxyItem::addTo(ObjectList& list, Reflectable* object)
{
    if (!object || list.contains(object))
        return false;
    list.append(object);
    return true;
}

bool CBProxyItem::addCollectible(Reflectable* collectible)
{
    return addTo(m_collectibles, collectible);
}

bool CBProxyItem::addItem(Reflectable* item)
{
    return addTo(m_items, item);
}

bool CBProxyItem::addOriginalCollectible(Reflectable* collectible)
{
    return addTo(m_originalCollectibles, collectible);
}

// The add stands before "&& all" so that an earlier failure does not stop later items from being
// added. For A, A, B the result is false, yet A and B are both in the list. An empty list gives
// true.
bool CBProxyItem::addCollectibles(const ObjectList& collectibles)
{
    bool all = true;
    for (Reflectable* c : collectibles)
        all = addCollectible(c) && all;
    return all;
}

bool CBProxyItem::addItems(const ObjectList& items)
{
    bool all = true;
    for (Reflectable* i : items)
        all = addItem(i) && all;
    return all;
}

bool CBProxyItem::addOriginalCollectibles(const ObjectList& collectibles)
{
    bool all = true;
    for (Reflectable* c : collectibles)
        all = addOriginalCollectible(c) && all;
    return all;
}

void CBProxyItem::setCollectibles(const ObjectList& collectibles)
{
    m_collectibles.clear();
    addCollectibles(collectibles);
}

void CBProxyItem::setOriginalCollectibles(const ObjectList& collectibles)
{
    m_originalCollectibles.clear();
    addOriginalCollectibles(collectibles);
}

// --- Name fields -------------------------------------------------------------------------------

QString CBProxyItem::DisplayName() const
{
    // A person's name takes precedence; m_displayName serves proxies without a person, such as
    // those of genres and tags.
    const CBPerson* person = Person();
    return person ? person->DisplayName() : m_displayName;
}

void CBProxyItem::setDisplayName(const QString& text)
{
    if (CBPerson* person = Person())
        person->setDisplayName(text);
    else
        m_displayName = text;
    // Takes effect only where linkedKeys contains "DisplayName", as for genres and tags. Character
    // and creator proxies do not list it, so their records get no such write.
    writeThrough(QStringLiteral("DisplayName"), Value(text));
}

QString CBProxyItem::FirstName() const
{
    const CBPerson* person = Person();
    return person ? person->FirstName() : QString();
}

// The sort name is refreshed after the change, not before, so that it can take in the new first
// name. Without a person the text is dropped.
void CBProxyItem::setFirstName(const QString& text)
{
    if (CBPerson* person = Person()) {
        person->setFirstName(text);
        person->updateSortName();
    }
}

QString CBProxyItem::LastName() const
{
    const CBPerson* person = Person();
    return person ? person->LastName() : QString();
}

// Follows the same order as setFirstName: change the name, then refresh the sort name.
void CBProxyItem::setLastName(const QString& text)
{
    if (CBPerson* person = Person()) {
        person->setLastName(text);
        person->updateSortName();
    }
}

QString CBProxyItem::SortName() const
{
    const CBPerson* person = Person();
    return person ? person->SortName() : QString();
}

QString CBProxyItem::PersonUniqueID() const
{
    const CBPerson* person = Person();
    return person ? QString::number(person->uniqueID()) : QString();
}

// Read from the last record by key, and only while the proxy is prepared.
QString CBProxyItem::theSortName() const
{
    const Reflectable* representative = lastManagedItem();
    if (!m_itemPrepared || !representative)
        return QStringLiteral("");
    return representative->valueForKey(u"theSortName").toString();
}

QString CBProxyItem::reverseBack(const QString& text) const
{
    return ItemDateTexts::reverseBack(text);
}

// The prepared flag appears as 0 or 1 and the check state as its number. The state is worked out
// from the items at the time of the call.
QString CBProxyItem::description() const
{
    return QStringLiteral("%1: DisplayName: %2, itemPrepared: %3, keyPath: %4, isChecked: %5")
        .arg(classInfo().className(), DisplayName())
        .arg(int(m_itemPrepared))
        .arg(m_keyPath)
        .arg(isChecked());
}

} // namespace cv::model
