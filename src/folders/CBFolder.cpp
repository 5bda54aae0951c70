/*
 * Builds a tree of folders over the records of a collection, one level per key of the structure
 * list. The root fetches and filters the records; a level then collects the distinct values found
 * at its key path, sorts them and makes a child for each value or first letter. A value folder's
 * own items are worked out later from its parent's, when it is built or asked about an item, and
 * then kept. Children point back to their parent, so identifiers and items are resolved upwards,
 * while a search by identifier goes down and builds missing levels on the way.
 */
#include "folders/CBFolder.h"

#include "folders/CBFirstLetter.h"
#include "folders/FolderEnvironment.h"
#include "model/core/ClassBuilder.h"
#include "model/core/KeyPath.h"
#include "model/core/Object.h"
#include "model/core/ObjectContext.h"
#include "model/core/SortDescriptor.h"

#include <QElapsedTimer>
#include <QUrl>

#include <algorithm>
#include <numeric>

namespace cv
{

using model::KeyPath;
using model::ObjectList;
using model::Predicate;
using model::Reflectable;
using model::Value;
using model::ValueList;

namespace
{

const QString kNone = QStringLiteral("[None]");
const QString kUnknown = QStringLiteral("Unknown");
constexpr char16_t kUserFieldItemsMarker[] = u"UDFItemsxUDFx";

bool isNull(const CBFolderMetadata& row)
{
    return CBFolderMetadataIsNull(row);
}

// Null for plain values and also for reflectable objects that are not model::Object, so the result
// tells stored records from the rest.
model::Object* storedRecord(const Value& value)
{
    return value.isObject() ? dynamic_cast<model::Object*>(value.toObject()) : nullptr;
}

// A value's title for a first-letter level: the named operation when the value has one, else
// the key of that name.
Value titleOf(const Value& value, const QString& selector)
{
    Reflectable* object = value.toObject();
    if (!object || selector.isEmpty())
        return {};
    if (object->respondsTo(selector)) {
        if (std::optional<Value> result = object->perform(selector))
            return *result;
    }
    return object->valueForKeyPath(selector);
}

ObjectList keepMatching(const ObjectList& items, const Predicate& predicate)
{
    ObjectList kept;
    kept.reserve(items.size());
    for (Reflectable* item : items) {
        if (predicate.evaluate(*item))
            kept.append(item);
    }
    return kept;
}

// The caller keeps `seen` over several calls, so duplicates are dropped across values and not just
// within one; the order of first meeting stays.
void appendDistinct(ObjectList& list, QSet<const Reflectable*>& seen, const Value& value)
{
    for (Reflectable* object : value.toObjects()) {
        if (object && !seen.contains(object)) {
            seen.insert(object);
            list.append(object);
        }
    }
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

const model::ClassInfo& CBFolder::staticClassInfo()
{
    using model::ClassBuilder;
    static const auto info =
        ClassBuilder<CBFolder>(QStringLiteral("CBFolder"))
            .derived(QStringLiteral("folderDisplayName"), &CBFolder::folderDisplayName)
            .derived(QStringLiteral("Title"), &CBFolder::folderDisplayName)
            .derived(QStringLiteral("imageTitle"), &CBFolder::folderDisplayName)
            .derived(QStringLiteral("folderSortName"), &CBFolder::folderSortName)
            .derived(QStringLiteral("theSortTitle"), &CBFolder::folderSortName)
            .derived(QStringLiteral("folderDisplayNameCount"), &CBFolder::folderDisplayNameCount)
            .derived(QStringLiteral("folderCount"), &CBFolder::folderCount)
            .derived(QStringLiteral("identifier"), &CBFolder::identifier)
            .derived(QStringLiteral("UniqueID"), &CBFolder::uniqueID)
            .build();
    return *info;
}

CBFolder::CBFolder(model::ObjectContext& context, FolderEnvironment& environment)
    : m_context(&context)
    , m_environment(&environment)
{
}

CBFolder::~CBFolder() = default;

std::unique_ptr<CBFolder> CBFolder::createFolder(model::ObjectContext& context,
                                                 FolderEnvironment& environment)
{
    return std::unique_ptr<CBFolder>(new CBFolder(context, environment));
}

std::unique_ptr<CBFolder> CBFolder::newOrderedFolder(model::ObjectContext& context,
                                                     FolderEnvironment& environment,
                                                     const QStringList& structure, bool showEmpty,
                                                     bool alwaysBuild)
{
    std::unique_ptr<CBFolder> root = createFolder(context, environment);
    root->m_alwaysBuild = alwaysBuild;
    root->m_folderID = 0;
    root->m_structure = structure;
    root->m_folderTitle = QStringLiteral("Collection - %1").arg(environment.documentFileName());
    root->m_shouldShowEmpty = showEmpty;
    // Comes last, since building reads the structure, showEmpty and alwaysBuild set above, and
    // copies the structure and alwaysBuild into each new child.
    root->buildSubFoldersIfNeeded();
    return root;
}

// Groups from 10 up carry one status as group - 10, so 12 gives "(CollectionStatus == 2)"; 1 and 2
// stand for pairs. Other groups give a null string, which filterPredicates() takes as no filter.
QString CBFolder::collectionStatusPredicateFormat(int group)
{
    if (group >= 10)
        return QStringLiteral("(CollectionStatus == %1)").arg(group - 10);
    if (group == 1)
        return QStringLiteral("(CollectionStatus == 2 OR CollectionStatus == 3)");
    if (group == 2)
        return QStringLiteral("(CollectionStatus == 1 OR CollectionStatus == 4)");
    return {};
}

QList<Predicate> CBFolder::filterPredicates(const FolderEnvironment& environment)
{
    QList<Predicate> predicates;
    const int group =
        environment.applicationPreference(QLatin1String(kPreferencesCollectionStatusGroup)).toInt();
    const QString status = collectionStatusPredicateFormat(group);
    if (!status.isNull())
        predicates.append(Predicate::parse(status));
    const QString search =
        environment.applicationPreference(QLatin1String(kPreferencesSearchString)).toString();
    if (!search.isEmpty()) {
        const Predicate predicate = environment.searchPredicateForString(search);
        if (!predicate.isEmpty())
            predicates.append(predicate);
    }
    return predicates;
}

// The cached set is dropped with the old list, or itemSet() would answer for items no longer held.
// The flag keeps computeItems() and buildStructure() from fetching or deriving over a list set
// here.
void CBFolder::setRootItems(const ObjectList& items)
{
    m_rootItems = items;
    m_itemSet.reset();
    m_itemsComputed = true;
}

// Null entries and repeats are dropped and the order is kept. `items` may be m_rootItems itself,
// as in buildStructure(): the new list is complete before the old one is replaced.
void CBFolder::setCollectibles(const ObjectList& items)
{
    // The whole collection passes here on every build of the tree: one look-up a row and no
    // growing of the set or the list on the way.
    ObjectList distinct;
    distinct.reserve(items.size());
    QSet<const Reflectable*> seen;
    seen.reserve(items.size());
    for (Reflectable* item : items) {
        if (!item)
            continue;
        const qsizetype before = seen.size();
        seen.insert(item);
        if (seen.size() > before)
            distinct.append(item);
    }
    setRootItems(distinct);
}

// Made on the first request after a change of the items. It does not compute the items, so they
// must be there already, and the reference holds only until the next setRootItems().
const QSet<const Reflectable*>& CBFolder::itemSet() const
{
    if (!m_itemSet) {
        m_itemSet.emplace();
        m_itemSet->reserve(m_rootItems.size());
        for (const Reflectable* item : m_rootItems)
            m_itemSet->insert(item);
    }
    return *m_itemSet;
}

bool CBFolder::foldersAscending() const
{
    return m_environment->userDefault(QLatin1String(kPreferencesFoldersAsc)).toInt() != 0;
}

// --- Building --------------------------------------------------------------------------------

void CBFolder::buildStructure(bool showEmpty)
{
    m_shouldShowEmpty = showEmpty;
    m_structureBuilt = true;
    // Items already set, as for "[None]" and first-letter folders, must be kept: these folders
    // have no value of their own from which the items could be derived again.
    if (!m_itemsComputed) {
        if (m_level == 0)
            fetchRootItems();
        else if (!m_isLeaf)
            deriveItemsFromParent();
    }
    m_hasSubFolders = false;
    // The key at m_level describes the children, not this folder: with two keys the root uses
    // at(0), its children use at(1), and a folder on level 2 is a leaf.
    if (m_structure.size() > m_level) {
        // Set before the key is looked up, so with an unknown key childrenCount() gives 0
        // subfolders instead of the number of items.
        m_hasSubFolders = true;
        const CBFolderMetadata row = m_environment->folderMetadataForKey(m_structure.at(m_level));
        m_children.clear();
        // An unknown key ends the tree here: the folder shows no children.
        if (!isNull(row))
            buildLevel(row);
        return;
    }
    m_isLeaf = true;
    if (m_itemsComputed && !m_rootItems.isEmpty()) {
        setCollectibles(m_rootItems);
        m_parsedSubFolders = true;
    }
}

// The parent goes first because deriveItemsFromParent() reads its list and set as they stand. The
// recursion ends at the root or at a folder already computed, and makes no child folders.
void CBFolder::computeItems()
{
    if (m_itemsComputed)
        return;
    if (m_level == 0) {
        fetchRootItems();
        return;
    }
    // A folder's items are taken from its parent's.
    if (m_parent)
        m_parent->computeItems();
    deriveItemsFromParent();
}

bool CBFolder::holdsItem(const Reflectable* item)
{
    computeItems();
    return itemSet().contains(item);
}

bool CBFolder::holdsAnyOf(const QSet<const Reflectable*>& items)
{
    computeItems();
    // Walks the smaller side and looks up in the larger: 3 given items against 5000 held cost at
    // most 3 look-ups. In the other branch the given set answers, so this folder's set need not be
    // built.
    if (items.size() < m_rootItems.size())
        return std::any_of(items.begin(), items.end(),
                           [this](const Reflectable* item) { return itemSet().contains(item); });
    return std::any_of(m_rootItems.begin(), m_rootItems.end(),
                       [&items](const Reflectable* item) { return items.contains(item); });
}

// Answers for one item without deriving the folder's whole list. `item` must be one of the
// parent's, since that is not tested on the short way. The lone candidate saves work only for
// levels matched by key path; otherwise the value's own items are still collected and searched.
bool CBFolder::holdsItemOfParent(Reflectable& item)
{
    if (m_itemsComputed || !m_parent || isNull(m_metadata))
        return holdsItem(&item);
    return valueItems(m_folderItem, m_metadata, ObjectList{&item}).contains(&item);
}

void CBFolder::fetchRootItems()
{
    QElapsedTimer timer;
    timer.start();
    model::FetchRequest request;
    request.entityName = m_environment->collectibleEntityName();
    // Status and search are applied in the fetch itself; the folders below inherit them, because
    // they keep only items their parent holds.
    const QList<Predicate> filters = filterPredicates(*m_environment);
    if (!filters.isEmpty())
        request.predicate = Predicate::andPredicate(filters);
    const model::FetchResult result = m_context->fetch(request);
    m_environment->addDebug(QStringLiteral("Fetching took;%1").arg(seconds(timer), 0, 'f', 5));
    ObjectList fetched;
    if (result.ok()) {
        fetched.reserve(qsizetype(result.objects.size()));
        for (model::Object* object : result.objects)
            fetched.append(object);
    } else {
        m_environment->addDebug(QStringLiteral("Fetching failed;%1").arg(result.error));
    }
    // The list before the alphabet bar's restriction is kept beside the restricted one. After a
    // failed fetch both are empty but count as computed, so computeItems() does not fetch again.
    m_allRootItems = fetched;
    setRootItems(applyAlphabetFilter(fetched, true));
}

ObjectList CBFolder::applyAlphabetFilter(const ObjectList& items, bool handToBar) const
{
    if (handToBar)
        m_environment->setAlphabetBarCollectibles(items);
    const Predicate predicate = m_environment->alphabetBarPredicate();
    return predicate.isEmpty() ? items : keepMatching(items, predicate);
}

// The items a value stands for: its own operation, its relationship back to the items (through
// the relationship objects that pass the level's filter, for credit-like levels), or else the
// candidates whose value at the level's key path is the value.
ObjectList CBFolder::valueItems(const Value& value, const CBFolderMetadata& row,
                                const ObjectList& candidates)
{
    Reflectable* object = value.toObject();
    ObjectList found;
    QSet<const Reflectable*> seen;
    // A custom selector decides alone: if the value lacks the operation, the result is empty and
    // the other ways are not tried.
    if (!row.customSelector.isEmpty()) {
        if (object && object->respondsTo(row.customSelector)) {
            if (std::optional<Value> items = object->perform(row.customSelector))
                appendDistinct(found, seen, *items);
        }
        return found;
    }
    if (!row.collectiblesKeyPath.isEmpty()) {
        if (!object)
            return found;
        const QStringList parts = row.collectiblesKeyPath.split(u'.');
        // With a filter the two steps of the path are walked one by one, so that items come only
        // from relation objects that pass. Evaluating the whole path would also bring in items
        // linked through the others.
        if (parts.size() == 2 && !row.preFilter.isEmpty()) {
            // The part after the last dot is read on the relation object itself: "person.role ==
            // 3" becomes "role == 3". Without a dot lastIndexOf() gives -1, and mid(0) keeps the
            // whole text.
            const Predicate relationFilter =
                Predicate::parse(row.preFilter.mid(row.preFilter.lastIndexOf(u'.') + 1));
            const KeyPath second(parts.at(1));
            for (Reflectable* relation : object->valueForKey(parts.at(0)).toObjects()) {
                if (relation && relationFilter.evaluate(*relation))
                    appendDistinct(found, seen, second.evaluate(*relation));
            }
        } else {
            appendDistinct(found, seen, KeyPath(row.collectiblesKeyPath).evaluate(*object));
        }
        return found;
    }
    const KeyPath lookup(row.lookupItemsKeyPath);
    for (Reflectable* item : candidates) {
        // The callback returns false at the first equal value, which makes visit() return false,
        // hence the negation. One equal value among several is enough for an item to match.
        const bool matches = !lookup.visit(*item, [&](const Value& v) { return !(v == value); });
        if (matches)
            found.append(item);
    }
    return found;
}

// Expects the parent's items to be computed. computeItems() sees to that; in buildStructure() it
// holds because the parent made this child while building from its own items.
void CBFolder::deriveItemsFromParent()
{
    if (!m_parent || isNull(m_metadata)) {
        setRootItems({});
        return;
    }
    const QSet<const Reflectable*>& parentItems = m_parent->itemSet();
    ObjectList items;
    // A value's relationship may reach items all over the collection. For a director below a
    // "1999" folder, the parent's set drops the films of other years.
    for (Reflectable* item : valueItems(m_folderItem, m_metadata, m_parent->rootItems())) {
        if (parentItems.contains(item))
            items.append(item);
    }
    setRootItems(items);
}

ObjectList CBFolder::unfiledItems(const CBFolderMetadata& row) const
{
    const QString& format = row.unfolderedPredicate;
    if (format.isEmpty())
        return {};
    // With the marker the text is no predicate but a key, and an item is unfiled when the key's
    // value has a count of 0.
    if (format.contains(kUserFieldItemsMarker)) {
        ObjectList unfiled;
        for (Reflectable* item : m_rootItems) {
            if (item->valueForKey(format).count() == 0)
                unfiled.append(item);
        }
        return unfiled;
    }
    return keepMatching(m_rootItems, Predicate::parse(format));
}

// The order of steps matters: values are collected, filtered, sorted and numbered before the
// alphabet bar removes children and before the display sort. Neither of these two therefore shifts
// a folder's number.
void CBFolder::buildLevel(const CBFolderMetadata& row)
{
    QElapsedTimer timer;
    timer.start();
    const ObjectList unfiled = m_shouldShowEmpty ? unfiledItems(row) : ObjectList();

    // The distinct values of the level over this folder's items, in the order met.
    ValueList values;
    QSet<Value> seen;
    const KeyPath lookup(row.lookupItemsKeyPath);
    for (const Reflectable* item : m_rootItems) {
        lookup.visit(*item, [&](const Value& v) {
            // Nil makes no folder; an item with no other value can turn up only under "[None]".
            if (!v.isNil() && !seen.contains(v)) {
                seen.insert(v);
                values.append(v);
            }
            return true;
        });
    }
    if (!values.isEmpty() && !row.preFilter.isEmpty()) {
        const Predicate filter = Predicate::parse(row.preFilter);
        values.removeIf([&](const Value& v) {
            const Reflectable* object = v.toObject();
            // Plain values such as texts and numbers pass, as there is no object on which to
            // evaluate the filter.
            return object && !filter.evaluate(*object);
        });
    }

    // The value order fixes the identifiers, so it must not depend on the display order.
    struct Keyed {
        Value value;
        Value sortKey;
        qint64 uniqueID;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(values.size()));
    const KeyPath sortKey(row.sortKeyPath);
    for (const Value& v : values) {
        const Reflectable* object = v.toObject();
        Value key = v;
        // Without a sort path the value is its own key. With one, plain values all get a nil key
        // and the number 0, so the stable sort leaves them in the order met.
        if (!row.sortKeyPath.isEmpty())
            key = object ? sortKey.evaluate(*object) : Value();
        keyed.push_back({v, key, object ? object->valueForKey(u"UniqueID").toInt() : 0});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const bool texts = a.sortKey.isString() || b.sortKey.isString();
        const int order = model::compareValues(a.sortKey, b.sortKey,
                                               texts ? model::Comparator::AlphaNumericCompare
                                                     : model::Comparator::Compare);
        // UniqueID settles equal keys: two people sorted as "Smith" with 7 and 12 take their
        // places in that order, however the items were fetched.
        return order != 0 ? order < 0 : a.uniqueID < b.uniqueID;
    });
    values.clear();
    for (const Keyed& k : keyed)
        values.append(k.value);

    if (row.firstLetterObject.isEmpty())
        buildValueFolders(values, row);
    else
        buildFirstLetterFolders(values, row);
    // Runs before "[None]" is added, so that folder stays whatever letter is chosen.
    restrictToAlphabet(row);

    if (m_shouldShowEmpty && !unfiled.isEmpty()) {
        CBFolder& none = addChildFolder({}, CBFolderMetadataNull);
        none.m_folderID = 0;
        none.m_folderTitle = kNone;
        none.m_folderTitleSort = kNone;
        // Given outright, as there is no value to derive them from. They then count as computed,
        // and a deeper level can split them like any folder's items.
        none.setRootItems(unfiled);
        // Keep "[None]" first until the sort below places it.
        std::rotate(m_children.begin(), m_children.end() - 1, m_children.end());
    }
    sortChildren(false);
    m_environment->addDebug(
        QStringLiteral("Level %1 took;%2").arg(m_level + 1).arg(seconds(timer), 0, 'f', 5));
}

// The returned reference survives growth of m_children, because the vector moves only the owning
// pointers. m_parent is a plain back pointer, valid as long as this folder stays in place and owns
// the child. The caller still has to set the identifier.
CBFolder& CBFolder::addChildFolder(Value folderItem, const CBFolderMetadata& metadata)
{
    auto child = std::unique_ptr<CBFolder>(new CBFolder(*m_context, *m_environment));
    child->m_parent = this;
    child->m_folderItem = std::move(folderItem);
    child->m_metadata = metadata;
    child->m_level = m_level + 1;
    child->m_structure = m_structure;
    child->m_alwaysBuild = m_alwaysBuild;
    m_children.push_back(std::move(child));
    return *m_children.back();
}

void CBFolder::buildValueFolders(const ValueList& values, const CBFolderMetadata& row)
{
    m_children.reserve(size_t(values.size()));
    qint64 position = 0;
    for (const Value& value : values) {
        CBFolder& child = addChildFolder(value, row);
        // Position + 1: 0 is kept for the root and "[None]", so no value folder can collide
        // with another's identifier.
        child.m_folderID = ++position;
    }
}

void CBFolder::buildFirstLetterFolders(const ValueList& values, const CBFolderMetadata& row)
{
    std::vector<CBFirstLetter> buckets;
    // All digits share one bucket: "7" opens it, "3" then finds it, and its title becomes "0-9".
    // The returned reference must be used at once, since the next new bucket may move the vector's
    // elements.
    auto bucketFor = [&buckets](const QString& letter) -> CBFirstLetter& {
        const bool digits = !letter.isEmpty() && std::all_of(letter.begin(), letter.end(),
                                                             [](QChar c) { return c.isDigit(); });
        for (CBFirstLetter& bucket : buckets) {
            const QString& other = bucket.letter();
            const bool otherDigits =
                !other.isEmpty() &&
                std::all_of(other.begin(), other.end(), [](QChar c) { return c.isDigit(); });
            if (digits ? otherDigits : other == letter)
                return bucket;
        }
        buckets.push_back(CBFirstLetter::firstLetter(letter));
        return buckets.back();
    };
    for (const Value& value : values) {
        const Value title = titleOf(value, row.folderTitleKeyPath);
        // A value without any title is filed nowhere; an empty title goes to the bucket
        // without a letter.
        if (title.isNil())
            continue;
        // Each piece files the value: "Alien; Zulu" goes to A and to Z. Splitting an empty title
        // still gives one empty piece, which is how it reaches the bucket without a letter.
        for (const QString& piece : title.toString().split(QStringLiteral("; ")))
            bucketFor(piece.left(1).toUpper()).addItem(value);
    }

    qint64 position = 0;
    for (const CBFirstLetter& bucket : buckets) {
        CBFolder& child = addChildFolder({}, row);
        child.m_isFirstLetter = true;
        child.m_folderID = ++position;
        const QString title = bucket.folderForletter().toUpper();
        // The bucket without a letter keeps null titles, so both its display and its sort name
        // fall back to "Unknown".
        if (!title.isEmpty()) {
            child.m_folderTitle = title;
            child.m_folderTitleSort = title;
        }
        // Two values of one letter may share an item, such as a film with two actors under B; one
        // `seen` for the bucket lists it once.
        ObjectList items;
        QSet<const Reflectable*> seen;
        for (const Value& value : bucket.items())
            appendDistinct(items, seen, Value(valueItems(value, row, m_rootItems)));
        // Held to this folder's items, so a bucket below another level lists only what that
        // level holds (the tree's filters are part of the root's items).
        const QSet<const Reflectable*>& parentItems = itemSet();
        items.removeIf([&](Reflectable* item) { return !parentItems.contains(item); });
        child.setRootItems(items);
    }
}

void CBFolder::restrictToAlphabet(const CBFolderMetadata& row)
{
    const QString key = row.displayName.trimmed();
    const QString fieldKey = m_environment->fieldMetaKeyForFirstLetter().trimmed();
    const QString letterKey = m_environment->firstLetterFieldMetaKey().trimmed();
    const QString chosenKey =
        m_environment->userDefault(QLatin1String(kPreferencesFirstLetterField))
            .toString()
            .trimmed();
    if (key.isEmpty() || (key != fieldKey && key != letterKey && key != chosenKey))
        return;

    // Only the alphabet bar's letter restricts. Below a first-letter bucket the values already
    // are the bucket's own; asking the letter again of their sort names would hide values filed
    // by another piece of their title ("Batman; Robin" under R) or whose sort name starts
    // differently from their title.
    const int selection = m_environment->currentAlphabetSelection();
    // Zero or less means that no letter is chosen. Apart from the chosen field's own level, the
    // level named by letterKey is restricted while the chosen field is fieldKey.
    if (selection <= 0 || !(key == chosenKey || (key == letterKey && chosenKey == fieldKey)))
        return;
    // The selection is a character code: 66 gives "B".
    const QString letter = QString(QChar(char16_t(selection)));
    const Predicate predicate = m_environment->folderFirstLetterPredicate(letter);
    if (predicate.isEmpty())
        return;
    // The predicate reads the child folders themselves, not their items. Numbers are not closed up
    // afterwards: if 2 of 1, 2 and 3 goes, 1 and 3 stay.
    std::erase_if(m_children, [&](const std::unique_ptr<CBFolder>& child) {
        return !predicate.evaluate(*child);
    });
}

// Works out each name once instead of at every comparison. From the first move until the list is
// refilled m_children holds null pointers, so the name methods called in the loop must not look at
// their siblings.
void CBFolder::sortChildren(bool byDisplayName)
{
    std::vector<std::pair<QString, std::unique_ptr<CBFolder>>> keyed;
    keyed.reserve(m_children.size());
    for (std::unique_ptr<CBFolder>& child : m_children) {
        QString key = byDisplayName ? child->folderDisplayName() : child->folderSortName();
        keyed.emplace_back(std::move(key), std::move(child));
    }
    const bool ascending = foldersAscending();
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
        const int order = model::compareValues(Value(a.first), Value(b.first),
                                               model::Comparator::AlphaNumericCompare);
        // Turning the test round, rather than reversing the list, leaves equal names in their
        // existing order in both directions.
        return ascending ? order < 0 : order > 0;
    });
    m_children.clear();
    for (auto& entry : keyed)
        m_children.push_back(std::move(entry.second));
}

void CBFolder::buildSubFoldersIfNeeded()
{
    if (m_parsedSubFolders)
        return;
    m_parsedSubFolders = true;
    // A folder its parent built already has its children: building again would only make the
    // same list anew, which on a large level costs as much as the first time.
    if (!m_structureBuilt)
        buildStructure(m_shouldShowEmpty);
    const bool counters =
        m_environment->userDefault(QLatin1String(kPreferencesCounterInTreeFolders)).toInt() != 0;
    // Looks one level ahead. With two keys the root passes (0 + 1 < 2) and its children get their
    // own children; on level 1 the test fails (1 + 1 = 2), so the leaves are built only for
    // counters or alwaysBuild.
    if (m_alwaysBuild || m_level + 1 < m_structure.size() || counters) {
        for (const std::unique_ptr<CBFolder>& child : m_children)
            child->buildStructure(m_shouldShowEmpty);
    }
}

// Reorders only the folders made so far and builds none. It sorts by display name, whereas
// buildLevel() sorts by sort name; identifiers do not change.
void CBFolder::resort()
{
    if (m_children.empty())
        return;
    for (const std::unique_ptr<CBFolder>& child : m_children)
        child->resort();
    sortChildren(true);
}

// --- Identifiers, texts, cells ----------------------------------------------------------------

qint64 CBFolder::folderItemUniqueID() const
{
    // The number given while building wins. Otherwise the value supplies one: a record its
    // UniqueID, a plain value sorted as "Yes" 1, other values their integer form. The root and
    // "[None]" end at 0.
    if (m_folderID != 0)
        return m_folderID;
    if (m_folderItem.isNil())
        return 0;
    if (const model::Object* record = storedRecord(m_folderItem))
        return record->valueForKey(u"UniqueID").toInt();
    if (folderSortName() == QLatin1String("Yes"))
        return 1;
    return m_folderItem.toInt();
}

// Joins the numbers from the root down: the first child of the root's third value folder is
// "0_3_1". They are positions among the sorted values, so after a change in the values the same
// text may name another folder.
QString CBFolder::identifier() const
{
    if (!m_parent)
        return QString::number(folderItemUniqueID());
    return m_parent->identifier() + u'_' + QString::number(folderItemUniqueID());
}

CBFolder* CBFolder::folderWithIdentifier(const QString& identifier)
{
    if (identifier.isEmpty())
        return nullptr;
    QStringList parts = identifier.split(u'_');
    if (parts.size() < 2)
        return this;
    bool ok = false;
    const qint64 component = parts.at(1).toLongLong(&ok);
    if (!ok)
        return nullptr;
    m_environment->addDebug(QStringLiteral("uniqueID %1").arg(component));
    // The first part stands for this folder and is dropped unchecked: "0_3_1" at the root finds
    // child 3 and hands it "3_1", which finds child 1 and hands it "1", where the search ends.
    parts.removeFirst();
    const QString rest = parts.join(u'_');
    buildSubFoldersIfNeeded();
    for (const std::unique_ptr<CBFolder>& child : m_children) {
        if (child->folderItemUniqueID() == component)
            return child->folderWithIdentifier(rest);
    }
    return nullptr;
}

// Every step holds a full identifier, not just its last number: the root's child 3 has the path
// "0/0_3".
QString CBFolder::path() const
{
    const QString own = QString::fromLatin1(QUrl::toPercentEncoding(identifier()));
    if (!m_parent)
        return own;
    return m_parent->path() + u'/' + own;
}

QList<CBFolder::PathCell> CBFolder::pathCells() const
{
    QList<PathCell> cells;
    for (const CBFolder* folder = this; folder; folder = folder->m_parent) {
        PathCell cell;
        cell.url = folder->path();
        if (folder->m_parent)
            cell.title = folder->folderDisplayName();
        else
            cell.imageName = QStringLiteral("icon_home.png");
        cells.prepend(cell);
    }
    return cells;
}

// A title set while building comes first; null, not empty, means that none was set. For plain
// values a transformer that gives nothing falls back to the value's own text.
QString CBFolder::folderDisplayName() const
{
    if (!m_folderTitle.isNull())
        return m_folderTitle;
    if (m_folderItem.isNil() || isNull(m_metadata))
        return kUnknown;
    if (const Reflectable* object = m_folderItem.toObject()) {
        const Value title = object->valueForKeyPath(m_metadata.folderTitleKeyPath);
        return title.isNil() ? kUnknown : title.toString();
    }
    if (!m_metadata.valueTransformerClass.isEmpty()) {
        if (std::optional<QString> text =
                m_environment->transformValue(m_metadata.valueTransformerClass, m_folderItem))
            return *text;
    }
    return m_folderItem.toString();
}

// Differs from the display name in two cases: plain values ignore the transformer, and an object
// on a level without a sort path is "Unknown" even if it has a title.
QString CBFolder::folderSortName() const
{
    if (!m_folderTitleSort.isNull())
        return m_folderTitleSort;
    if (m_folderItem.isNil())
        return kUnknown;
    const Reflectable* object = m_folderItem.toObject();
    if (!object || isNull(m_metadata))
        return m_folderItem.toString();
    if (m_metadata.sortKeyPath.isEmpty())
        return kUnknown;
    const Value name = object->valueForKeyPath(m_metadata.sortKeyPath);
    return name.isNil() ? kUnknown : name.toString();
}

QString CBFolder::mainContentTitle() const
{
    if (m_environment->userDefault(QLatin1String(kPreferencesCounterInTreeFolders)).toInt() != 0)
        return folderDisplayNameCount();
    return folderDisplayName();
}

QString CBFolder::description() const
{
    return QStringLiteral("%1 (%2) - %3")
        .arg(folderDisplayName(), folderSortName())
        .arg(folderCount());
}

// The record's own number, not the folder's position: a record numbered 812 in third place gives
// 812 here and 3 in folderItemUniqueID(). Folders without a record give 0.
qint64 CBFolder::uniqueID() const
{
    const model::Object* record = storedRecord(m_folderItem);
    return record ? record->valueForKey(u"UniqueID").toInt() : 0;
}

QString CBFolder::folderDisplayNameCount() const
{
    return QStringLiteral("%1 (%2)").arg(folderDisplayName()).arg(folderCount());
}

// Does not build, so without children it can only say whether there may be some: 1 unless the
// folder is already known to be a leaf.
int CBFolder::numberOfChildFolders() const
{
    if (!m_children.empty())
        return int(m_children.size());
    return m_isLeaf ? 0 : 1;
}

int CBFolder::childrenCount()
{
    // Builds on demand when nothing is there yet. The false also replaces the folder's showEmpty
    // setting, so this build makes no "[None]".
    if (!m_structureBuilt && m_children.empty() && m_rootItems.isEmpty())
        buildStructure(false);
    if (m_hasSubFolders)
        return int(m_children.size());
    return folderCount();
}

// Not the same as m_isLeaf: a folder on the last level that holds items gives false, while one
// with neither subfolders nor items gives true. The question may build the folder.
bool CBFolder::isLeafNode()
{
    return childrenCount() == 0;
}

QString CBFolder::folderIconName() const
{
    return storedRecord(m_folderItem) ? QStringLiteral("record") : QStringLiteral("folder");
}

// One entry for each direct child made so far. Nothing is built here, so a folder not yet built
// yields no entries.
std::optional<StatisticsResult> CBFolder::statisticsForMaxItem(int maxItems,
                                                               StatisticsSortKey sortKey,
                                                               bool ascending,
                                                               bool groupOthers) const
{
    std::vector<StatisticsEntry> entries;
    entries.reserve(m_children.size());
    for (const std::unique_ptr<CBFolder>& child : m_children)
        entries.push_back(
            {child->folderDisplayName(), child->folderCount(), child->folderSortName()});
    return statisticsFor(std::move(entries), maxItems, sortKey, ascending, groupOthers);
}

Value CBFolder::valueForUndefinedKey(QStringView key) const
{
    // Folders have no collection status.
    if (key == u"CollectionStatus")
        return Value(QStringLiteral("-1"));
    // Such a key yields the folder itself instead of one of its properties; the cast is there
    // because this method is const.
    if (key.contains(u"_columnKey"))
        return Value(const_cast<CBFolder*>(this));
    return {};
}

} // namespace cv
