/*
 * Creates, finds, numbers and edits stored objects, largely through property names resolved at run
 * time. The find-or-create functions build a list of terms, ask lastMatch for an object holding
 * them and, on a miss, insert one, fill it, number it and record it with rememberMatch. An edit
 * starts with prepareItemForBeginEdit; didChange then collects the changed transient keys, and
 * processTransientChanges has to turn them into links before prepareItemForEndEdit clears them.
 * Independently of edits, didChange and didChangeMembers raise a flag that willSave uses to
 * refresh other items' search texts. Date texts and user-defined values are handed on to helpers.
 */
#include "model/entities/CBItem.h"

#include "model/entities/ItemUserDefinedValues.h"

#include "foundation/CBDebugger.h"
#include "foundation/CBString.h"
#include "foundation/EscapedStrings.h"
#include "foundation/XmlNode.h"
#include "model/core/ClassBuilder.h"
#include "model/core/ClassRegistry.h"
#include "model/core/MatchIndex.h"
#include "model/core/ModelEnvironment.h"
#include "model/core/ObjectContext.h"
#include "model/entities/CBCollectible.h"
#include "model/entities/CBUserDefinedLookupItem.h"
#include "model/entities/PickListValue.h"
#include "model/entities/SearchTextReaders.h"
#include "model/entities/ValuesFoundByName.h"
#include "registry/CBApplicationDelegate.h"

#include <QElapsedTimer>

namespace cv::model
{

namespace
{

// Put before a property that the entity does not hold itself: DisplayName becomes
// Delegate.DisplayName.
const QString kDelegatePrefix = QStringLiteral("Delegate.");

void logFetch(const QString& entityName, const QElapsedTimer& timer)
{
    // Nanoseconds are divided down to seconds and shown with five decimals: 1,500,000 ns prints as
    // 0.00150.
    CV_DEBUG(QStringLiteral("Fetching %1 took: %2 seconds")
                 .arg(entityName)
                 .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 5));
}

void logAdd(const QElapsedTimer& timer)
{
    CV_DEBUG(QStringLiteral("Adding to Core data took: %1 seconds")
                 .arg(double(timer.nsecsElapsed()) / 1e9, 0, 'f', 5));
}

// Whether more than one object of the entity matches `predicate`, timed in the debug log.
bool matchesMoreThanOne(const QString& entityName, Predicate predicate, ObjectContext& context)
{
    QElapsedTimer timer;
    timer.start();
    FetchRequest request;
    request.entityName = entityName;
    request.predicate = std::move(predicate);
    const std::optional<qint64> count = context.count(request);
    logFetch(entityName, timer);
    // A count without a value is taken as 0, so the answer is then false.
    return count.value_or(0) > 1;
}

// "%K = %@" terms joined with AND, in the order given.
Predicate matching(const CBItem::PropertyValues& values)
{
    QList<Predicate> terms;
    for (const auto& [keyPath, value] : values)
        terms << Predicate::equals(keyPath, value);
    // One term is used as it is, without an AND around it.
    return terms.size() == 1 ? terms.front() : Predicate::andPredicate(terms);
}

// The index find-or-create may answer from: the context's, when the terms name the object's own
// texts (every key but the last reads the object itself), so that each change of them reaches
// the context; nullptr otherwise.
MatchIndex* matchIndexFor(ObjectContext& context, const QString& entityName,
                          const CBItem::PropertyValues& terms)
{
    MatchIndex* index = context.matchIndex();
    // Returning nullptr is not an error: lastMatch then fetches, and rememberMatch does nothing.
    if (!index || !MatchIndex::accepts(terms))
        return nullptr;
    const ClassInfo* info = context.classes().byEntityName(entityName);
    if (!info)
        return nullptr;
    // Checks each key path against the class description. For Delegate.DisplayName the inner loop
    // takes the hop Delegate, which must bind to the object itself, and leaves DisplayName, which
    // must be a property. A path through a related object is refused at its hop, because a change
    // made on that other object could alter the match unnoticed.
    for (const auto& [keyPath, value] : terms) {
        QStringView rest = keyPath;
        for (qsizetype dot = rest.indexOf(u'.'); dot >= 0; dot = rest.indexOf(u'.')) {
            const KeyBinding* hop = info->binding(rest.left(dot));
            if (!hop || hop->kind != KeyBinding::Kind::Self)
                return nullptr;
            rest = rest.mid(dot + 1);
        }
        const KeyBinding* last = info->binding(rest);
        if (!last || last->kind != KeyBinding::Kind::Property)
            return nullptr;
    }
    return index;
}

void updateSortName(CBItem& object, const QString& entityName)
{
    // The operation is looked up by name at run time, so an entity that has none is only logged
    // and its creation still succeeds.
    if (object.respondsTo(u"updateSortName"))
        object.perform(u"updateSortName");
    else
        CV_DEBUG(QStringLiteral("Object %1 created but could not update sortname").arg(entityName));
}

} // namespace

const ClassInfo& CBItem::staticClassInfo()
{
    // The alias lets a key path pass through ItemDelegate and stay on the same object. The
    // operations are registered by name so that they can be performed without knowing the C++
    // class.
    static const auto info = ClassBuilder<CBItem>(QStringLiteral("CBItem"), EntityNames::Item)
                                 .abstract()
                                 .attr(QStringLiteral("UniqueID"), &CBItem::m_uniqueId)
                                 .selfAlias(QStringLiteral("ItemDelegate"))
                                 .op(QStringLiteral("loadTransients"), &CBItem::loadTransients)
                                 .op(QStringLiteral("unloadTransients"), &CBItem::unloadTransients)
                                 .op(QStringLiteral("reloadTransients"), &CBItem::reloadTransients)
                                 .op(QStringLiteral("autoSetUniqueID"), &CBItem::autoSetUniqueID)
                                 .build();
    return *info;
}

// --- Creation ---------------------------------------------------------------------------------

CBItem* CBItem::insertNamed(const QString& entityName, ObjectContext& context)
{
    // The cast gives nullptr both when nothing was inserted and when the object is not a CBItem,
    // so callers need only this one test.
    return dynamic_cast<CBItem*>(context.insertNewObject(entityName));
}

// Callers write the values first, so that both steps work on a filled object. `number` is false
// for an object that was found rather than inserted: it keeps its number and only has its sort
// name refreshed.
void CBItem::finishCreation(CBItem& object, const QString& entityName, bool number)
{
    if (number)
        object.autoSetUniqueID();
    updateSortName(object, entityName);
}

CBItem* CBItem::newObjectWithEntityName(const QString& entityName, ObjectContext& context)
{
    // The null string, as opposed to an empty one, makes the callee skip the naming step.
    return newObjectWithEntityNameWithDisplayName(entityName, QString(), context);
}

CBItem* CBItem::newObjectWithEntityNameWithDisplayName(const QString& entityName,
                                                       const QString& displayName,
                                                       ObjectContext& context)
{
    QElapsedTimer timer;
    timer.start();
    CBItem* object = insertNamed(entityName, context);
    if (!object)
        return nullptr;
    // An empty name that is not null is still written. This path does not go through
    // finishCreation, so it does not ask for a sort name itself.
    if (!displayName.isNull())
        object->setValueForKey(u"DisplayName", Value(displayName));
    object->autoSetUniqueID();
    logAdd(timer);
    return object;
}

// Asks the index first and fetches only when the index cannot answer; a match found by the fetch
// is remembered for the next lookup. A miss is not recorded here, as the callers insert an object
// and record that one through rememberMatch.
CBItem* CBItem::lastMatch(ObjectContext& context, const QString& entityName,
                          const PropertyValues& terms)
{
    MatchIndex* index = matchIndexFor(context, entityName, terms);
    if (index) {
        // The index has three answers. No value means that it does not know, and the fetch below
        // decides; a value holding nullptr means that it knows there is no match; otherwise the
        // value is the matching object. An object that is not a CBItem also leads on to the fetch.
        if (const std::optional<Object*> known = index->find(entityName, terms)) {
            if (!*known)
                return nullptr; // no object holds the terms
            if (auto* item = dynamic_cast<CBItem*>(*known))
                return item;
        }
    }
    QElapsedTimer timer;
    timer.start();
    FetchRequest request;
    request.entityName = entityName;
    request.predicate = matching(terms);
    FetchResult result = context.fetch(request);
    logFetch(entityName, timer);
    // A failed fetch counts as no match: a new value is made rather than none.
    for (auto it = result.objects.rbegin(); it != result.objects.rend(); ++it) {
        // Walking from the back settles duplicates: of the results A, B, C the answer is C, or B
        // should C not be a CBItem.
        if (auto* item = dynamic_cast<CBItem*>(*it)) {
            if (index)
                index->remember(entityName, terms, *item);
            return item;
        }
    }
    return nullptr;
}

// Takes the same terms that lastMatch was asked with, so that the next identical lookup can find
// the new object without a fetch. Without a usable index it does nothing.
void CBItem::rememberMatch(ObjectContext& context, const QString& entityName,
                           const PropertyValues& terms, CBItem& made)
{
    // The newest object holding the terms is the last match for them, once it holds them.
    if (MatchIndex* index = matchIndexFor(context, entityName, terms))
        index->remember(entityName, terms, made);
}

CBItem* CBItem::objectWithEntityNameAndProperty(const QString& entityName,
                                                const QString& propertyKey, const Value& value,
                                                ObjectContext& context, bool* didAdd)
{
    // The early nullptr returns, here and after a failed insert, leave `didAdd` untouched, so a
    // caller that reads it must initialise it.
    if (entityName.isEmpty() || propertyKey.isEmpty() || value.isNil())
        return nullptr;
    // The naming record is folded into the object's row: matching the key itself lets the
    // context answer from its lookup index instead of evaluating every object.
    const ClassInfo* info = context.classes().byEntityName(entityName);
    const KeyBinding* delegate = info ? info->binding(u"Delegate") : nullptr;
    // When Delegate binds to the object itself and the entity has the property, the term is plain
    // DisplayName, for example; otherwise it is Delegate.DisplayName. An entity name that the
    // registry does not know counts as not folded.
    const bool folded =
        delegate && delegate->kind == KeyBinding::Kind::Self && info->property(propertyKey);
    const PropertyValues terms{{folded ? propertyKey : kDelegatePrefix + propertyKey, value}};
    if (CBItem* found = lastMatch(context, entityName, terms)) {
        if (didAdd)
            *didAdd = false;
        return found;
    }
    QElapsedTimer timer;
    timer.start();
    CBItem* object = insertNamed(entityName, context);
    if (!object)
        return nullptr;
    // Has to precede rememberMatch, since the index may only be given an object that already holds
    // the value.
    object->setValueForKey(propertyKey, value);
    finishCreation(*object, entityName, true);
    rememberMatch(context, entityName, terms, *object);
    logAdd(timer);
    if (didAdd)
        *didAdd = true;
    return object;
}

CBItem* CBItem::objectWithEntityNameWithPropertiesValuesDictionary(const QString& entityName,
                                                                   const PropertyValues& values,
                                                                   ObjectContext& context)
{
    // An empty list is refused because it would name nothing to match or to fill in.
    if (entityName.isEmpty() || values.empty())
        return nullptr;
    if (CBItem* found = lastMatch(context, entityName, values))
        return found;
    QElapsedTimer timer;
    timer.start();
    CBItem* object = insertNamed(entityName, context);
    if (!object)
        return nullptr;
    for (const auto& [keyPath, value] : values) {
        // DisplayName gives one part and is written on the object; Delegate.DisplayName gives two
        // and is written on whatever Delegate reads. A first part that reads no object is passed
        // over.
        const QStringList parts = keyPath.split(QLatin1Char('.'));
        if (parts.size() == 1) {
            // A key that names no stored property of the entity is skipped.
            if (const PropertyInfo* p = object->propertyNamed(parts[0]); p && p->isStored())
                object->setPrimitiveValue(*p, value);
        } else if (parts.size() == 2) {
            // The naming record is folded into the object: "Delegate" reads the object itself.
            if (auto* record = dynamic_cast<Reflectable*>(object->valueForKey(parts[0]).toObject()))
                record->setValueForKey(parts[1], value);
        }
    }
    finishCreation(*object, entityName, true);
    rememberMatch(context, entityName, values, *object);
    logAdd(timer);
    return object;
}

// Loads the single-valued fields of one element into this object, row by row: select the node,
// decode its text, decide whether it may replace the present value, and perform the row's setter.
// It reads m_shouldOverrideExistingValues, so callers set that flag beforehand.
void CBItem::applyParsingRows(const XmlNode& element, const QStringList& keys,
                              const CBApplicationDelegate& metadata)
{
    for (const QString& key : keys) {
        const CBXMLParsingMetadata row = metadata.xmlParsingMetadataForKey(key);
        // A row with an empty key describes nothing, a multiple row does not fit a setter taking
        // one text, and a row without a setter has nowhere to write.
        if (row.key.isEmpty() || row.multiple || row.setter.isEmpty())
            continue;
        const XmlNode node = element.selectLast(row.xpath);
        // A missing node leaves the present value alone even when overriding. A node that is there
        // but empty goes on, and its empty text can replace a value.
        if (!node)
            continue;
        const QString text = EscapedStrings::stringByDecodingHTMLEntities(node.text());
        // A filled field is kept unless the object or the row says to overwrite. If the getter
        // reads Smith and the node says Jones, Smith stays; if it reads an empty text, Jones is
        // written. A row without a getter offers nothing to compare and is written each time.
        const bool replace = m_shouldOverrideExistingValues || row.alwaysOverwrite ||
                             row.getter.isEmpty() || valueForKey(row.getter).toString().isEmpty();
        if (replace)
            perform(row.setter, {Value(text)});
    }
}

CBItem* CBItem::objectWithEntityNameFromXMLElement(const QString& entityName,
                                                   const XmlNode& element, int queryType,
                                                   ObjectContext& context,
                                                   const CBApplicationDelegate& metadata,
                                                   bool overrideExistingValues)
{
    const std::optional<QStringList> keys = metadata.xmlParsingForType(queryType);
    // Refused before anything is inserted, so a bad element or an unknown query type leaves no
    // empty object behind.
    if (!element || !keys || entityName.isEmpty())
        return nullptr;
    const ClassInfo* info = context.classes().byEntityName(entityName);
    if (!info)
        return nullptr;
    const std::optional<QStringList> existKeys = metadata.existKeysForType(queryType);
    PropertyValues values;
    PropertyValues existValues;
    // First pass over the rows: it only gathers the texts to match by and changes no object. The
    // second pass, in applyParsingRows, does the writing once the person is known.
    for (const QString& key : *keys) {
        const CBXMLParsingMetadata row = metadata.xmlParsingMetadataForKey(key);
        // Matching reads through the getter, so a row lacking one cannot take part here, though
        // applyParsingRows may still write it.
        if (row.key.isEmpty() || row.multiple || row.getter.isEmpty())
            continue;
        const XmlNode node = element.selectLast(row.xpath);
        if (!node)
            continue;
        // Decoded just as applyParsingRows does it, so the text searched for is the same text that
        // the setter receives.
        const Value value(EscapedStrings::stringByDecodingHTMLEntities(node.text()));
        // The naming record is folded into the person, so "Delegate.DisplayName" and its own
        // attributes are matched alike.
        const QString matchKey =
            info->property(row.getter) ? row.getter : kDelegatePrefix + row.getter;
        values.emplace_back(matchKey, value);
        if (existKeys && existKeys->contains(key))
            existValues.emplace_back(matchKey, value);
    }
    // With no usable text in the element there is nothing to identify a person by, and none is
    // made.
    if (values.empty())
        return nullptr;
    QElapsedTimer timer;
    timer.start();
    // Exist keys narrow what identifies a person. If a name and a country were read and only the
    // name is an exist key, a stored person with that name matches whatever the country; without
    // exist keys both have to match.
    const PropertyValues& terms = existKeys && !existKeys->isEmpty() ? existValues : values;
    CBItem* person = lastMatch(context, entityName, terms);
    const bool inserted = person == nullptr;
    if (inserted)
        person = insertNamed(entityName, context);
    if (!person)
        return nullptr;
    // Must come before applyParsingRows, which consults the flag. It also applies to a person that
    // was found, whose filled fields survive only when it is false, and it is not reset
    // afterwards.
    person->setShouldOverrideExistingValues(overrideExistingValues);
    person->applyParsingRows(element, *keys, metadata);
    // A found person keeps its number, but the rows may have changed its name, so the sort name is
    // refreshed either way.
    finishCreation(*person, entityName, inserted);
    if (inserted)
        rememberMatch(context, entityName, terms, *person);
    if (inserted)
        logAdd(timer);
    return person;
}

// No match is attempted, so loading the same element twice gives two objects with different
// numbers.
CBItem* CBItem::insertObjectWithEntityNameFromXMLElement(const QString& entityName,
                                                         const XmlNode& element, int queryType,
                                                         ObjectContext& context,
                                                         const CBApplicationDelegate& metadata,
                                                         bool overrideExistingValues)
{
    const std::optional<QStringList> keys = metadata.xmlParsingForType(queryType);
    if (!element || !keys)
        return nullptr;
    QElapsedTimer timer;
    timer.start();
    CBItem* object = insertNamed(entityName, context);
    if (!object)
        return nullptr;
    // The new object can already hold values from its insertion, and this flag decides whether
    // parsed texts replace them.
    object->setShouldOverrideExistingValues(overrideExistingValues);
    object->applyParsingRows(element, *keys, metadata);
    finishCreation(*object, entityName, true);
    logAdd(timer);
    return object;
}

bool CBItem::itemDoesExist(const QString& entityName, const QString& displayName,
                           ObjectContext& context)
{
    // Only a null name is refused; an empty one is counted like any other.
    if (entityName.isEmpty() || displayName.isNull())
        return false;
    return matchesMoreThanOne(
        entityName, Predicate::equals(u"Delegate.DisplayName", Value(displayName)), context);
}

bool CBItem::udfItemDoesExist(const QString& displayName, const QString& metaKey,
                              ObjectContext& context)
{
    if (displayName.isNull() || metaKey.isNull())
        return false;
    // The field's key is part of the test because the same text may be a value of several
    // user-defined fields; two fields that each have one such value do not count as a duplicate.
    return matchesMoreThanOne(
        EntityNames::UserDefinedLookupItem,
        Predicate::andPredicate({Predicate::equals(u"Delegate.DisplayName", Value(displayName)),
                                 Predicate::equals(u"FieldMetaKey", Value(metaKey))}),
        context);
}

// Builds the copy inside the target context, which may differ from the source's. The order is
// attributes, then the subclass hook, then the new number.
CBItem* CBItem::duplicate(const CBItem& source, ObjectContext& context)
{
    CBItem* copy = insertNamed(source.entityName(), context);
    if (!copy)
        return nullptr;
    for (const PropertyInfo* p : source.classInfo().properties()) {
        // Leaving out UniqueID means the copy does not hold the source's number while
        // didDuplicateFrom runs.
        if (p->kind != PropertyKind::Attribute || p->name == QLatin1String("UniqueID"))
            continue;
        CV_DEBUG(QStringLiteral("Copying attribute: %1").arg(p->name));
        // The property description is taken from the source's class and used on both objects,
        // which works because the copy was inserted under the same entity name.
        copy->setValue(*p, source.value(*p));
    }
    copy->didDuplicateFrom(source);
    // autoSetUniqueID keeps a number of 1 or more, so resetting to 0 guarantees a fresh one even
    // if the hook left a number behind.
    copy->setUniqueID(0);
    copy->autoSetUniqueID();
    return copy;
}

SortDescriptors CBItem::uniqueIDSort()
{
    return {SortDescriptor(u"UniqueID", true)};
}

// --- Identity ---------------------------------------------------------------------------------

void CBItem::setUniqueID(qint64 uniqueID)
{
    assign(&CBItem::m_uniqueId, uniqueID);
}

void CBItem::autoSetUniqueID()
{
    // Repeated calls are harmless to the number, as one that is already 1 or more is kept. Without
    // a context there is nothing to draw a number from, and the object stays as it is.
    if (m_uniqueId >= 1 || !context())
        return;
    setUniqueID(context()->nextUniqueID(*this));
}

void CBItem::awakeFromInsert()
{
    // loadTransients is virtual and empty at this level, so a subclass gets its texts filled here
    // for new objects and in awakeFromFetch for stored ones.
    loadTransients();
}

void CBItem::awakeFromFetch()
{
    loadTransients();
}

Object* CBItem::collectible() const
{
    // The key is resolved at run time, so this class needs no such member; a value that is not an
    // Object gives nullptr.
    return dynamic_cast<Object*>(valueForKey(u"Comic").toObject());
}

ObjectList CBItem::collectibles() const
{
    return valueForKey(u"Comics").toObjects();
}

// Entities without this property read nil, and setRoleID does nothing for them.
Value CBItem::RoleID() const
{
    const PropertyInfo* p = propertyNamed(u"RoleID");
    return p ? value(*p) : Value();
}

void CBItem::setRoleID(const Value& roleID)
{
    if (const PropertyInfo* p = propertyNamed(u"RoleID"))
        setPrimitiveValue(*p, roleID);
}

QString CBItem::toXML(const QString& elementName) const
{
    QString xml;
    // An empty element name leaves out the wrapper and yields the id element alone. The name is
    // inserted unescaped, so it must already be a valid XML name.
    if (!elementName.isEmpty())
        xml += QStringLiteral("<%1>").arg(elementName);
    xml += QStringLiteral("<id>%1</id>").arg(m_uniqueId);
    if (!elementName.isEmpty())
        xml += QStringLiteral("</%1>").arg(elementName);
    return xml;
}

// --- Transient edit texts ---------------------------------------------------------------------

void CBItem::reloadTransients()
{
    unloadTransients();
    loadTransients();
}

bool CBItem::prepareItemForBeginEdit()
{
    // Refusing a second start protects the keys that the running edit has recorded so far.
    if (m_itemPrepared)
        return false;
    m_transientChanged.clear();
    m_itemPrepared = true;
    return true;
}

bool CBItem::prepareItemForEndEdit()
{
    if (!m_itemPrepared)
        return false;
    m_transientChanged.clear();
    m_itemPrepared = false;
    return true;
}

void CBItem::didChange(const PropertyInfo& property, const Value& oldValue)
{
    // Stands before the edit check because search texts depend on changes made outside an edit
    // too. Once the flag is up, the readers are not consulted again until a save lowers it.
    if (!m_searchTextReadersChanged && SearchTextReaders::affects(*this, property))
        m_searchTextReadersChanged = true;
    // Only an object being edited records which of its own transient texts changed; the undo
    // step of the change is recorded by the context like every other change.
    if (!m_itemPrepared || m_transientChanged.contains(property.name))
        return;
    // The list is virtual and empty here, so a class that does not override it records nothing.
    // Changes to A, B and A again are recorded as A, B.
    if (keyPathsNeedsObserving().contains(property.name))
        m_transientChanged << property.name;
}

void CBItem::didChangeMembers(const PropertyInfo& property, Object* member, bool added)
{
    // A changed membership can alter a search text just as a changed value does, but it is not a
    // transient text and so is not recorded for the edit.
    if (!m_searchTextReadersChanged && SearchTextReaders::affects(*this, property))
        m_searchTextReadersChanged = true;
    Object::didChangeMembers(property, member, added);
}

void CBItem::willSave()
{
    if (!m_searchTextReadersChanged)
        return;
    // Lowered before the loop, so that a change reported to this object while the texts are
    // rebuilt raises it again and is not lost for the next save.
    m_searchTextReadersChanged = false;
    // A new item builds its text in its own willSave of this save, which sees every change made
    // before the save began: an import's credits need not build it once more each. A new
    // pick-list value of a user-defined field shows in the texts' user-defined part alone, and
    // in no text held before; a renamed one may be shown by a held text under its old name. Any
    // other new value (a person, a series) shows among an item's records only through a record
    // that names it since, whose own save has the whole text built: the part the records show
    // is taken as held.
    const bool userPartOnly =
        isInserted() && dynamic_cast<const CBUserDefinedLookupItem*>(this) != nullptr;
    // For an object that meets both tests, the branch for user-defined values comes first below
    // and decides.
    const bool newValue = isInserted() && dynamic_cast<const PickListValue*>(this) != nullptr;
    // An item changed in this save so that its own willSave builds the same (it was given the
    // new value) is left to it: an edit of every comic then builds each text in the comic's
    // own hook, whose row is written as soon as its hooks ran, not all of them here first.
    for (CBCollectible* item : SearchTextReaders::of(*this)) {
        if (item->isInserted())
            continue;
        if (userPartOnly) {
            // The item is left alone only if it is changed in this save and its text is stale as
            // well. One that is changed but not stale would not rebuild the text itself, so it is
            // done here.
            if (!item->isUpdated() || !item->isSearchTextStale())
                item->updateSearchFieldForUserValues();
        } else if (newValue) {
            // The same two-part test, asked of the item's own part of the text.
            if (!item->isUpdated() || !item->isOwnSearchTextStale())
                item->updateSearchFieldKeepingRecords();
        } else {
            // Reached by objects that are not new, such as a renamed person, and by new ones of
            // neither kind. The whole text is rebuilt without asking whether it is stale.
            item->updateSearchField();
        }
    }
}

void CBItem::changeKeyPath(const QString& keyPath, Reflectable& object, const Value& value)
{
    // The change lands on `object`, which need not be this item; no state of this item is read.
    object.setValueForKeyPath(keyPath, value);
}

CBItem* CBItem::valueNamed(const QString& entityName, const Value& text, ValuesFoundByName* found)
{
    // Only texts are remembered: anything else is looked up as it comes.
    const bool remembered = found && text.isString();
    if (remembered) {
        if (CBItem* known = found->find(entityName, text.toString()))
            return known;
    }
    // Dereferences the context, so a caller must have checked it, as processTransientChanges does
    // at its start.
    CBItem* value =
        objectWithEntityNameAndProperty(entityName, QStringLiteral("DisplayName"), text, *context());
    // A failed lookup is not remembered, so the next item with the same text tries again.
    if (remembered && value)
        found->remember(entityName, text.toString(), *value);
    return value;
}

// Handles two shapes of link. A direct row points this item at the value itself; an indirect row
// points it at a record of its own, which in turn points at the value.
void CBItem::processTransientChanges(const CBApplicationDelegate& metadata,
                                     ValuesFoundByName* found)
{
    if (!context())
        return;
    // Iterates over a copy, because the writes below can report changes back to didChange, which
    // may append to the member list.
    const QStringList changed = m_transientChanged;
    for (const QString& key : changed) {
        const CBTransientMetadata row =
            metadata.transientMetadataForObject(classInfo().className(), key);
        // A changed key with no row in the table has no pick-list value behind it and is passed
        // over.
        if (row.transientKey.isEmpty())
            continue;
        // A value key names an operation that supplies the text in place of the transient key. An
        // operation that answers nothing counts as nil, for which valueNamed gives nullptr.
        const Value text =
            row.valueKey.isEmpty() ? valueForKey(key) : perform(row.valueKey).value_or(Value());
        CBItem* value = valueNamed(row.entityName, text, found);
        if (!row.indirect) {
            // Compares first, so that an edit which ends at the value already linked causes no
            // change report. With a nullptr value, a link that is set gets cleared.
            if (valueForKey(row.relationshipKey).toObject() != value)
                setValueForKey(row.relationshipKey, Value(static_cast<Reflectable*>(value)));
            continue;
        }
        if (!value) {
            // With no value, the record as a whole is unlinked, not merely the value inside it.
            setValueForKey(row.relationshipKey, Value());
            continue;
        }
        // An existing record is reused and only its value is exchanged, so whatever else it holds
        // is kept.
        auto* record = dynamic_cast<CBItem*>(valueForKey(row.relationshipKey).toObject());
        // The relationship key doubles as the entity name of the record to insert.
        if (!record)
            record = insertNamed(row.relationshipKey, *context());
        if (!record)
            continue;
        // Here the entity name of the value serves as the key path from the record to it. The
        // value is set before the record is linked to this item, so the link never shows an
        // unfilled new record.
        record->setValueForKeyPath(row.entityName, Value(static_cast<Reflectable*>(value)));
        setValueForKey(row.relationshipKey, Value(static_cast<Reflectable*>(record)));
        // The record loaded its texts before it was given this value, so they are loaded again to
        // show it.
        record->loadTransients();
    }
}

std::vector<Value> CBItem::mainContent(const CBApplicationDelegate& metadata,
                                       const QString& firstColumn) const
{
    const QString icon = collectibleDefaultItemSmallIcon();
    QString text("");
    // With no first column the row stays empty, the walk below is skipped and the text is an empty
    // string.
    const CBTableColumnMetadata row = firstColumn.isEmpty()
                                          ? CBTableColumnMetadata()
                                          : metadata.tableColumnMetadataForKey(firstColumn);
    if (!row.columnBindingKeyPath.isEmpty()) {
        // Each part is followed while the value answers it; a part it does not answer is skipped.
        Value value(static_cast<Reflectable*>(const_cast<CBItem*>(this)));
        // For Series.Title the first part moves from the item to its series and the second to that
        // series' title. If the item does not bind Series, the walk stays on the item and reads
        // its own Title, if it has one.
        for (const QString& part : row.columnBindingKeyPath.split(QLatin1Char('.'))) {
            auto* current = dynamic_cast<Reflectable*>(value.toObject());
            if (current && current->classInfo().binding(part))
                value = current->valueForKey(part);
        }
        // Strings and numbers are shown; if the path ends on something else, such as an object,
        // the text stays empty.
        if (value.isString())
            text = value.toString();
        else if (value.isNumber())
            text = value.toString();
    }
    const Value status = valueForKey(u"CollectionStatus");
    return {Value(icon.isNull() ? QString("") : icon), Value(text),
            status.isNil() ? Value(QString("")) : status,
            Value(static_cast<Reflectable*>(const_cast<CBItem*>(this)))};
}

int CBItem::alphaNumericCompare(const CBItem& other) const
{
    const Value mine = valueForKey(u"Title");
    if (mine.isNil())
        return 0;
    return CBString::alphaNumericCompare(mine.toString(), other.valueForKey(u"Title").toString());
}

// --- Date texts and text helpers --------------------------------------------------------------

ModelEnvironment* CBItem::environment() const
{
    // Asked through the context each time and not kept, so the answer follows the object into or
    // out of a context. The helpers below must allow for nullptr.
    return context() ? context()->environment() : nullptr;
}

QLocale CBItem::locale() const
{
    const ModelEnvironment* env = environment();
    // Without a document, texts are formed in the application's default locale.
    return env ? env->locale() : QLocale();
}

QVariant CBItem::userDefault(const QString& key) const
{
    const ModelEnvironment* env = environment();
    return env ? env->userDefault(key) : QVariant();
}

Value CBItem::getDateStringFromYear(const Value& year, const Value& month, const Value& day) const
{
    // This forwarder and its neighbours add the document's locale, so that the shared date code
    // needs no access to the object or its context.
    return ItemDateTexts::getDateStringFromYear(year, month, day, locale());
}

QString CBItem::stringFromDateYear(const Value& year, const Value& month, const Value& day) const
{
    return ItemDateTexts::stringFromDateYear(year, month, day, locale());
}

QString CBItem::exportYMDToXMLString(const Value& year, const Value& month, const Value& day,
                                     const QString& dateFormat) const
{
    return ItemDateTexts::exportYMDToXMLString(year, month, day, dateFormat, locale());
}

void CBItem::exportDateToXMLStringYear(QString& xml, const Value& year, const Value& month,
                                       const Value& day, const QString& nodeName) const
{
    ItemDateTexts::exportDateToXMLStringYear(xml, year, month, day, nodeName, locale());
}

void CBItem::exportDateToXMLStringDate(QString& xml, const QDateTime& date,
                                       const QString& nodeName) const
{
    ItemDateTexts::exportDateToXMLStringDate(xml, date, nodeName);
}

QString CBItem::exportDateToNimboraString(const Value& year, const Value& month,
                                          const Value& day) const
{
    // Passes no locale, so the document's language setting does not reach this export.
    return ItemDateTexts::exportDateToNimboraString(year, month, day);
}

std::optional<ItemDateTexts::ValidationError>
CBItem::isNumber(const Value& value, const QString& fieldName, int lowerLimit, int upperLimit) const
{
    return ItemDateTexts::rangeError(value, fieldName, lowerLimit, upperLimit);
}

QString CBItem::decodeBPString(const QString& text) const
{
    return ItemDateTexts::decodeBPString(text);
}

QString CBItem::reverseBack(const QString& text) const
{
    return ItemDateTexts::reverseBack(text);
}

int CBItem::getCurrentDateComponent(const QString& pattern) const
{
    const ModelEnvironment* env = environment();
    // An open document supplies the current time through its environment; the system clock is used
    // only without one.
    return ItemDateTexts::getCurrentDateComponent(pattern,
                                                  env ? env->now() : QDateTime::currentDateTime());
}

QString CBItem::URIRepresentation() const
{
    // Built from the store's object ID and not from UniqueID, so the row number in the text need
    // not equal the item's running number.
    return QStringLiteral("cv-object://%1/%2").arg(objectID().entity).arg(objectID().row);
}

// --- User-defined values -------------------------------------------------------------------------

ItemUserDefinedValues& CBItem::userDefinedValues() const
{
    // Made on first call, even from const code, which is why the member is mutable. Reading a
    // user-defined key is enough to create it; code that must not do so uses
    // userDefinedValuesIfMade.
    if (!m_userDefinedValues)
        m_userDefinedValues = std::make_shared<ItemUserDefinedValues>(const_cast<CBItem&>(*this));
    return *m_userDefinedValues;
}

QString CBItem::storedUserDefinedValuesText()
{
    const PropertyInfo* stored = propertyNamed(u"userDefinedValuesXML");
    const QString zipped = stored ? value(*stored).toString() : QString();
    // A missing property and an empty stored text both give a null string, without creating the
    // values list.
    return zipped.isEmpty() ? QString() : userDefinedValues().unpacked(zipped);
}

void CBItem::setUDFXML(bool withSections)
{
    const PropertyInfo* stored = propertyNamed(u"userDefinedValuesXML");
    // The property is tested first, so an entity that cannot store such values does not get a list
    // made for it. When deferStore answers true, the write is held back and the stored text stays
    // as it is for now.
    if (!stored || userDefinedValues().deferStore(withSections))
        return;
    const QString text = userDefinedValues().saveUserDefinedValuesToXML();
    // No values are stored as a plain empty string, without packing; storedUserDefinedValuesText
    // tests for empty before it unpacks, so the two must change together.
    setValue(*stored, Value(text.isEmpty() ? QString("") : userDefinedValues().packed(text)));
}

void CBItem::loadFromUDFXML()
{
    // A rewrite held back holds newer values than the stored text (CBCollectible does the same).
    userDefinedValues().flushStore();
    // Has to follow the flush, so that the stored text read on the next use already includes the
    // values held back.
    userDefinedValues().invalidate();
}

Value CBItem::valueForUndefinedKey(QStringView key) const
{
    // The key is tested before the list is touched, so an ordinary unknown key does not create
    // one. A user-defined key that the list cannot answer goes on to the base class.
    if (ItemUserDefinedValues::isUserDefinedKey(key)) {
        if (auto answer = userDefinedValues().valueForKey(key))
            return *answer;
    }
    return Object::valueForUndefinedKey(key);
}

bool CBItem::setValueForUndefinedKey(QStringView key, const Value& value)
{
    // The list can decline the write by answering false; the base class then determines the
    // result, as it does for other unknown keys.
    if (ItemUserDefinedValues::isUserDefinedKey(key) &&
        userDefinedValues().setValueForKey(key, value))
        return true;
    return Object::setValueForUndefinedKey(key, value);
}

} // namespace cv::model
