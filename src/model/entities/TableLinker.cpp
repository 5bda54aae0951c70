/*
 * Checks the names held in metadata rows against class descriptions, with one link() overload for
 * each table type. An overload picks the receiver class for a row's cells and hands their texts to
 * shared helpers, which count what resolves in m_resolved and record the rest in m_failures. A
 * failed name does not stop the table, so one pass gathers the failures of all its rows; empty
 * cells are passed over uncounted. Layer registries and list row classes have to be set before
 * linking, because they are consulted while the rows are read. The free functions at the end
 * supply the class names and receivers for the comic tables.
 */
#include "model/entities/TableLinker.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/PredicateNode.h"
#include "model/entities/ValueTransformers.h"
#include "registry/CBApplicationDelegate.h"
#include "registry/ComicRows.h"

namespace cv::model
{

namespace
{

// Keys of user-defined fields are answered by the field registry of the open database.
bool isUserDefinedKey(const QString& key)
{
    // The marker may stand anywhere in the key. walkError() stops at such a key and accepts the
    // rest of the path, since the class descriptions cannot answer it.
    return key.contains(QLatin1String("UDFxUDFx"));
}

// The sort selectors columns name are operations of the sorted values (texts, numbers, dates),
// which every value answers.
bool isValueSortSelector(const QString& selector)
{
    return selector == u"alphaNumericCompare:" || selector == u"caseInsensitiveCompare:" ||
           selector == u"compare:";
}

// Above every query type the product defines.
constexpr int kQueryTypeLimit = 100;

// Children come first, then the node's own two sides if it is a comparison. Constants hold no key
// path and are skipped. A path used twice is listed twice, so predicateOn() walks and counts it
// twice.
void collectPaths(const Predicate::Node& node, QStringList& paths)
{
    for (const auto& child : node.children)
        collectPaths(*child, paths);
    if (node.kind != Predicate::Node::Kind::Comparison)
        return;
    for (const detail::Expr* e : {&node.lhs, &node.rhs})
        if (!e->isConstant())
            paths << e->keyPath().toString();
}

} // namespace

QString TableLinker::Failure::describe() const
{
    // The five-argument arg() fills all places in one pass, so a name that itself holds "%1" is
    // left as it is. A folder row "Artists" with the unknown entity "Foo" gives: folder row
    // "Artists", entityName: "Foo" is no entity.
    return QStringLiteral("%1 row \"%2\", %3: \"%4\" %5").arg(table, rowKey, cell, name, reason);
}

TableLinker::TableLinker(const ClassRegistry& classes, QString itemEntity,
                         QSet<QString> outsideClasses, QHash<QString, QString> xmlReceivers)
    : m_classes(classes)
    , m_itemEntity(std::move(itemEntity))
    , m_outside(std::move(outsideClasses))
    , m_xmlReceivers(std::move(xmlReceivers))
{
}

// The pointer leads into the hash itself. A later link() can insert paths and move the entries, so
// it must not be kept across further linking.
const KeyPath* TableLinker::keyPath(const QString& text) const
{
    const auto it = m_paths.constFind(text);
    return it == m_paths.cend() ? nullptr : &*it;
}

// A text is found here once all its key paths have resolved for some row. The pointer has the same
// limit as the one from keyPath().
const Predicate* TableLinker::predicate(const QString& text) const
{
    const auto it = m_predicates.constFind(text);
    return it == m_predicates.cend() ? nullptr : &*it;
}

void TableLinker::addLayerClasses(const ClassRegistry& classes)
{
    // Only the address is stored. Rows linked before this call have already been judged without
    // the layer.
    m_layers.push_back(&classes);
}

const ClassInfo* TableLinker::layerClass(const QString& className) const
{
    // Layers are asked in the order they were added, so the first one wins when two know the same
    // class name.
    for (const ClassRegistry* layer : m_layers)
        if (const ClassInfo* c = layer->byClassName(className))
            return c;
    return nullptr;
}

const ClassInfo* TableLinker::itemClass() const
{
    return m_classes.byEntityName(m_itemEntity);
}

// An unknown class name gives null whatever the entity is. With no entity to compare, or one the
// named class lists among its own, the named class is returned unchanged.
const ClassInfo* TableLinker::classFor(const QString& className, const QString& entity) const
{
    const ClassInfo* named = m_classes.byClassName(className);
    if (!named || entity.isEmpty() || named->entityNames().contains(entity))
        return named;
    // The named class does not stand for the entity: the entity's own class is taken when both
    // are of one family below the root (two pick-list classes), else the row is wrong.
    const ClassInfo* ofEntity = m_classes.byEntityName(entity);
    // The outer loop stops before a class without a parent, so the root never counts as shared
    // family; otherwise any two classes under one root would match. If X and Y both derive from P,
    // and P from the root, then X named for Y's entity gives Y. If they meet only at the root, the
    // result is null.
    for (const ClassInfo* a = named; ofEntity && a && a->parent(); a = a->parent())
        for (const ClassInfo* b = ofEntity; b; b = b->parent())
            if (a == b)
                return ofEntity;
    return nullptr;
}

void TableLinker::beginTable(const char* name)
{
    m_tables << QString::fromLatin1(name);
}

void TableLinker::fail(const Row& row, const QString& cell, const QString& name,
                       const QString& reason)
{
    // Row and name are copied, so a failure stays readable after the metadata row is gone.
    m_failures.push_back({row.table, row.key, cell, name, reason});
}

void TableLinker::entityName(const Row& row, const QString& cell, const QString& entity)
{
    if (entity.isEmpty())
        return;
    if (m_classes.byEntityName(entity))
        ++m_resolved;
    else
        fail(row, cell, entity, QStringLiteral("is no entity"));
}

const ClassInfo* TableLinker::entityClass(const Row& row, const QString& cell,
                                          const QString& entity)
{
    // Counting or recording happens in entityName(); the second lookup only fetches the class to
    // return. A null result is passed on as the receiver, so one wrong entity also makes the row's
    // other filled key path and operation cells fail.
    entityName(row, cell, entity);
    return entity.isEmpty() ? nullptr : m_classes.byEntityName(entity);
}

const ClassInfo* TableLinker::namedClass(const Row& row, const QString& cell,
                                         const QString& className, const QString& entity)
{
    if (className.isEmpty())
        return nullptr;
    // The class returned can be the entity's own instead of the one named, so callers walk key
    // paths on this result and do not look className up again.
    const ClassInfo* c = classFor(className, entity);
    if (c)
        ++m_resolved;
    else
        fail(row, cell, className,
             entity.isEmpty() ? QStringLiteral("is no class of the model")
                              : QStringLiteral("does not stand for entity \"%1\"").arg(entity));
    return c;
}

void TableLinker::outsideClass(const Row& row, const QString& cell, const QString& className)
{
    if (className.isEmpty())
        return;
    // Three sources are enough on their own: the accepted outside names, the model and the added
    // layers. The cell yields no class to walk on, so nothing is returned.
    if (m_outside.contains(className) || m_classes.byClassName(className) || layerClass(className))
        ++m_resolved;
    else
        fail(row, cell, className, QStringLiteral("is no known class"));
}

void TableLinker::transformer(const Row& row, const QString& cell, const QString& className)
{
    if (className.isEmpty())
        return;
    // Only the existence of the name is tested; the transformer itself is not kept here.
    if (ValueTransformers::named(className))
        ++m_resolved;
    else
        fail(row, cell, className, QStringLiteral("is no value transformer"));
}

// Follows the path one key at a time, with c as the class that must answer the next key, and
// returns the reason at the first key that fails. For "a.b" where a is a plain attribute, c
// becomes null after a, and b gives: goes past a value at "b". The last key may be a value or a
// relationship, since nothing is asked of c after it.
std::optional<QString> TableLinker::walkError(const ClassInfo* root, const QString& path) const
{
    if (!root)
        return QStringLiteral("has no receiver class");
    const ClassInfo* c = root;
    for (const QString& key : path.split(u'.')) {
        // This test has to come before the null check, so that "@count" or a user-defined key is
        // accepted even after a value. Whatever follows in the path is not checked.
        if (key == u"@count" || isUserDefinedKey(key))
            break;
        if (!c)
            return QStringLiteral("goes past a value at \"%1\"").arg(key);
        const KeyBinding* b = c->binding(key);
        if (!b)
            return QStringLiteral("\"%1\" is no key of %2").arg(key, c->className());
        // Such a key stays on the same object, so the next key is asked of the same class.
        if (b->kind == KeyBinding::Kind::Self)
            continue;
        // Only a relationship property leads on to another class. Any other binding ends the walk
        // with a value, and so does a relationship whose destination entity the model does not
        // know.
        const PropertyInfo* p = b->kind == KeyBinding::Kind::Property ? b->property : nullptr;
        c = p && p->isRelationship() ? m_classes.byEntityName(p->destinationEntity) : nullptr;
    }
    return std::nullopt;
}

void TableLinker::keyPathOn(const Row& row, const QString& cell, const ClassInfo* root,
                            const QString& path)
{
    // This guard is needed because splitting an empty path gives one empty key, which would be
    // looked up as a name.
    if (path.isEmpty())
        return;
    if (const std::optional<QString> error = walkError(root, path)) {
        fail(row, cell, path, *error);
        return;
    }
    // Entries are kept by text alone, so the same path used by rows of different classes shares
    // one compiled form. It is present once it has resolved on any of them, even if another row
    // recorded a failure for it.
    m_paths.insert(path, KeyPath(path));
    ++m_resolved;
}

void TableLinker::columnKeyPath(const Row& row, const QString& cell, const QString& path)
{
    // walkError() returns a value when the path fails, so this branch is entered only when the
    // item does not answer the path.
    if (!path.isEmpty() && walkError(itemClass(), path)) {
        for (const QString& name : m_listRowClasses) {
            const ClassInfo* rows = m_classes.byClassName(name);
            // The model's registry goes first, and the layers are asked only for names it does not
            // have. A class found in neither is skipped without a failure.
            if (!rows)
                rows = layerClass(name);
            // The trial walk records nothing. Only the class that passes goes through keyPathOn(),
            // so the cell is counted once and rejected candidates leave no failures.
            if (rows && !walkError(rows, path)) {
                keyPathOn(row, cell, rows, path);
                return;
            }
        }
    }
    // Reached when the item answers the path, when the path is empty, or when no class answers it.
    // In the last case the failure is recorded against the item, not against the list row classes.
    keyPathOn(row, cell, itemClass(), path);
}

void TableLinker::predicateOn(const Row& row, const QString& cell, const ClassInfo* root,
                              const QString& text)
{
    if (text.isEmpty())
        return;
    Predicate parsed = Predicate::parse(text);
    if (!parsed.isValid()) {
        fail(row, cell, text, QStringLiteral("does not parse"));
        return;
    }
    QString error;
    // The text is parsed a second time to get at the node tree, from which the key paths are
    // collected.
    const auto node = detail::parsePredicate(text, {}, &error);
    QStringList paths;
    if (node)
        collectPaths(*node, paths);
    // Comparing the number of failures before and after shows whether any path of this predicate
    // failed. With three failures before and four after, the predicate is not kept, though those
    // of its paths that resolved remain in m_paths. The predicate itself adds nothing to
    // m_resolved; its paths do.
    const size_t before = m_failures.size();
    for (const QString& path : paths)
        keyPathOn(row, cell, root, path);
    if (m_failures.size() == before)
        m_predicates.insert(text, parsed);
}

void TableLinker::operationOn(const Row& row, const QString& cell, const ClassInfo* root,
                              const QString& selector)
{
    if (selector.isEmpty())
        return;
    // A missing receiver is tested first because the checks below call through root. It usually
    // follows from a class or entity cell of the same row that has already failed.
    if (!root) {
        fail(row, cell, selector, QStringLiteral("has no receiver class"));
        return;
    }
    // An operation without arguments may also be answered as a key (a stored attribute).
    if (root->respondsTo(selector) || (!selector.contains(u':') && root->binding(selector)))
        ++m_resolved;
    else
        fail(row, cell, selector, QStringLiteral("is no operation of %1").arg(root->className()));
}

// --- The tables ----------------------------------------------------------------------------------

void TableLinker::link(std::span<const CBTransientMetadata> rows)
{
    beginTable("transient");
    for (const CBTransientMetadata& r : rows) {
        // The transient key alone may occur on several classes, so the class name is put in front
        // to tell the rows apart in failures.
        const Row row{QStringLiteral("transient"), r.className + u'/' + r.transientKey};
        const ClassInfo* owner = namedClass(row, QStringLiteral("className"), r.className);
        keyPathOn(row, QStringLiteral("transientKey"), owner, r.transientKey);
        keyPathOn(row, QStringLiteral("relationshipKey"), owner, r.relationshipKey);
        entityName(row, QStringLiteral("entityName"), r.entityName);
        // The class is checked together with the entity of the same row, so a known class still
        // fails when it belongs to another family. The result is not needed, as the row's key
        // paths are walked on the owner.
        namedClass(row, QStringLiteral("lookupClassName"), r.lookupClassName, r.entityName);
        // The operation that writes an indirect text back, performed by the owner.
        operationOn(row, QStringLiteral("valueKey"), owner, r.valueKey);
    }
}

void TableLinker::link(std::span<const CBProxyMetadata> rows)
{
    beginTable("proxy");
    for (const CBProxyMetadata& r : rows) {
        const Row row{QStringLiteral("proxy"), r.proxyKey};
        // The display key is read on the class of the entity, while the proxy class is only
        // checked by name, as it may belong to another layer.
        const ClassInfo* c = entityClass(row, QStringLiteral("entityName"), r.entityName);
        keyPathOn(row, QStringLiteral("displayKey"), c, r.displayKey);
        outsideClass(row, QStringLiteral("proxyClassName"), r.proxyClassName);
    }
}

void TableLinker::link(std::span<const CBFolderMetadata> rows)
{
    beginTable("folder");
    for (const CBFolderMetadata& r : rows) {
        const Row row{QStringLiteral("folder"), r.displayName};
        const ClassInfo* c = nullptr;
        // An accepted outside class has no description, so c stays null. Key paths and a preFilter
        // with key paths that are read on the folder's class then fail for want of a receiver;
        // such a row resolves fully only if it leaves those cells empty.
        if (m_outside.contains(r.className))
            outsideClass(row, QStringLiteral("className"), r.className);
        else
            c = namedClass(row, QStringLiteral("className"), r.className, r.entityName);
        entityName(row, QStringLiteral("entityName"), r.entityName);
        keyPathOn(row, QStringLiteral("folderTitleKeyPath"), c, r.folderTitleKeyPath);
        keyPathOn(row, QStringLiteral("sortKeyPath"), c, r.sortKeyPath);
        // The cells of one row have two receivers. Title, sort and collectibles paths and the
        // preFilter belong to the folder's class, while the lookup path, the unfoldered predicate
        // and both selectors belong to the item.
        keyPathOn(row, QStringLiteral("lookupItemsKeyPath"), itemClass(), r.lookupItemsKeyPath);
        keyPathOn(row, QStringLiteral("collectiblesKeyPath"), c, r.collectiblesKeyPath);
        predicateOn(row, QStringLiteral("unfolderedPredicate"), itemClass(), r.unfolderedPredicate);
        predicateOn(row, QStringLiteral("preFilter"), c, r.preFilter);
        transformer(row, QStringLiteral("valueTransformerClass"), r.valueTransformerClass);
        operationOn(row, QStringLiteral("customSelector"), itemClass(), r.customSelector);
        outsideClass(row, QStringLiteral("firstLetterObject"), r.firstLetterObject);
        operationOn(row, QStringLiteral("dropSelector"), itemClass(), r.dropSelector);
    }
}

void TableLinker::link(std::span<const CBTableColumnMetadata> rows)
{
    beginTable("tableColumn");
    for (const CBTableColumnMetadata& r : rows) {
        const Row row{QStringLiteral("tableColumn"), r.columnKey};
        outsideClass(row, QStringLiteral("columnCellClassname"), r.columnCellClassname);
        columnKeyPath(row, QStringLiteral("columnBindingKeyPath"), r.columnBindingKeyPath);
        columnKeyPath(row, QStringLiteral("columnSortKeyPath"), r.columnSortKeyPath);
        // The selector is performed on the sorted values, not on the item, so it is compared with
        // a fixed list and not looked up with operationOn().
        if (!r.columnSortSelector.isEmpty()) {
            if (isValueSortSelector(r.columnSortSelector))
                ++m_resolved;
            else
                fail(row, QStringLiteral("columnSortSelector"), r.columnSortSelector,
                     QStringLiteral("is no comparison of values"));
        }
        transformer(row, QStringLiteral("valueTransformer"), r.valueTransformer);
        transformer(row, QStringLiteral("textTransformer"), r.textTransformer);
        // Empty parts are dropped before positions are counted, so "A,,C" gives A and C, and C is
        // then taken as the second part.
        const QStringList info = r.editableAdditionalInfo.split(u',', Qt::SkipEmptyParts);
        const QString cell = QStringLiteral("editableAdditionalInfo");
        if (r.editableInList == u"combo" && !info.isEmpty() && info[0] != u"CollectionStatus") {
            entityName(row, cell, info[0]); // the status column's choices are no entity
        } else if (r.editableInList == u"MultipleCombo" && info.size() >= 2) {
            // The parts go by position: entity, key path on the item, then an optional second
            // entity. "A,b,C" checks A and C as entities and b as a path; "A,b" leaves out the
            // last check.
            entityName(row, cell, info[0]);
            keyPathOn(row, cell, itemClass(), info[1]);
            if (info.size() >= 3)
                entityName(row, cell, info[2]);
        } else if (r.editableInList == u"Date") {
            // Here each part is a key path of the item, in any number.
            for (const QString& key : info)
                keyPathOn(row, cell, itemClass(), key);
        }
    }
}

// No row is checked, but the table still appears in linkedTables().
void TableLinker::link(std::span<const CBFieldNameMetadata>)
{
    // Column and metadata keys are registry keys, not model names.
    beginTable("fieldName");
}

void TableLinker::link(std::span<const CBXMLParsingMetadata> rows)
{
    beginTable("xmlParsing");
    for (const CBXMLParsingMetadata& r : rows) {
        const Row row{QStringLiteral("xmlParsing"), r.key};
        // A key without an entry gives an empty receiver, which stands for the item further down.
        const QString receiver = m_xmlReceivers.value(r.key);
        if (m_outside.contains(receiver)) {
            // Read by a class of another layer (the search results).
            for (const QString* op : {&r.setter, &r.getter, &r.parseSelector})
                if (!op->isEmpty())
                    ++m_resolved;
            // The rest of the row is skipped too, so its lookup entity and transformer are neither
            // checked nor counted.
            continue;
        }
        // A receiver that is named but unknown to the model gives null, so each filled operation
        // cell of the row is recorded as a failure. It does not fall back to the item.
        const ClassInfo* c = receiver.isEmpty() ? itemClass() : m_classes.byClassName(receiver);
        operationOn(row, QStringLiteral("setter"), c, r.setter);
        operationOn(row, QStringLiteral("getter"), c, r.getter);
        operationOn(row, QStringLiteral("parseSelector"), c, r.parseSelector);
        // A row with a parse operation never uses its entity ("UserLookup1", "UserLookup2").
        if (r.parseSelector.isEmpty())
            entityName(row, QStringLiteral("lookupEntity"), r.lookupEntity);
        transformer(row, QStringLiteral("transformer"), r.transformer);
    }
}

void TableLinker::link(std::span<const CBFieldDefaultMetadata> rows)
{
    beginTable("fieldDefault");
    for (const CBFieldDefaultMetadata& r : rows) {
        const Row row{QStringLiteral("fieldDefault"), r.defaultsKey};
        // Defaults are applied to items, so both the property and its setter are looked up on the
        // item class.
        keyPathOn(row, QStringLiteral("propertyKey"), itemClass(), r.propertyKey);
        operationOn(row, QStringLiteral("setter"), itemClass(), r.setter);
        entityName(row, QStringLiteral("lookupEntity"), r.lookupEntity);
    }
}

void TableLinker::link(std::span<const CBUpdateFilesMetadata> rows)
{
    beginTable("updateFiles");
    for (const CBUpdateFilesMetadata& r : rows) {
        const Row row{QStringLiteral("updateFiles"), r.key};
        // "Collectible" is the abstract parent: its rows are read on the items.
        const ClassInfo* c = r.entityName == u"Collectible"
                                 ? itemClass()
                                 : entityClass(row, QStringLiteral("entityName"), r.entityName);
        keyPathOn(row, QStringLiteral("fileKeyPath"), c, r.fileKeyPath);
        keyPathOn(row, QStringLiteral("titleKeyPath"), c, r.titleKeyPath);
        operationOn(row, QStringLiteral("setter"), c, r.setter);
    }
}

void TableLinker::link(std::span<const CBUpdateFilesColumnMetadata>)
{
    // The relinking list's own columns.
    beginTable("updateFilesColumn");
}

void TableLinker::link(std::span<const CBLookupExportMetadata> rows)
{
    beginTable("lookupExport");
    for (const CBLookupExportMetadata& r : rows) {
        const Row row{QStringLiteral("lookupExport"), r.identifier};
        // Both the export operation and the predicate are checked on the class of the exported
        // entity, not on the item.
        const ClassInfo* c = entityClass(row, QStringLiteral("entityName"), r.entityName);
        operationOn(row, QStringLiteral("exportSelector"), c, r.exportSelector);
        predicateOn(row, QStringLiteral("predicateFormat"), c, r.predicateFormat);
    }
}

void TableLinker::link(std::span<const CBCollectibleExportMetadata> rows)
{
    beginTable("collectibleExport");
    for (const CBCollectibleExportMetadata& r : rows) {
        const Row row{QStringLiteral("collectibleExport"), r.keyPath};
        keyPathOn(row, QStringLiteral("keyPath"), itemClass(), r.keyPath);
        // The sort key orders the members the key path reaches.
        const KeyBinding* b = itemClass() ? itemClass()->binding(r.keyPath) : nullptr;
        // The key path is asked as a single key here. If it is a relationship, the sort key is
        // walked on the destination's class; for a plain attribute or an unknown key it is walked
        // on the item.
        const ClassInfo* members = b && b->property && b->property->isRelationship()
                                       ? m_classes.byEntityName(b->property->destinationEntity)
                                       : itemClass();
        keyPathOn(row, QStringLiteral("sortKey"), members, r.sortKey);
    }
}

void TableLinker::link(std::span<const CBSyncItemMetadata> rows)
{
    beginTable("syncItem");
    for (const CBSyncItemMetadata& r : rows) {
        const Row row{QStringLiteral("syncItem"), r.title};
        keyPathOn(row, QStringLiteral("keyPath"), itemClass(), r.keyPath);
    }
}

void TableLinker::link(std::span<const CBXMLImportImageMetadata> rows)
{
    beginTable("xmlImportImage");
    for (const CBXMLImportImageMetadata& r : rows) {
        const Row row{QStringLiteral("xmlImportImage"), r.name};
        operationOn(row, QStringLiteral("getter"), itemClass(), r.getter);
    }
}

void TableLinker::link(std::span<const CBEditLookupMetadata> rows)
{
    beginTable("editLookup");
    for (const CBEditLookupMetadata& r : rows) {
        const Row row{QStringLiteral("editLookup"), r.displayName};
        entityName(row, QStringLiteral("entityName"), r.entityName);
        // The class returned for the name and entity together is the receiver for the merge paths,
        // the merge selectors and the duplicate path below.
        const ClassInfo* c =
            namedClass(row, QStringLiteral("className"), r.className, r.entityName);
        for (const QString& path : r.getMergeKeyPaths)
            keyPathOn(row, QStringLiteral("getMergeKeyPaths"), c, path);
        for (const QString& selector : r.setMergeSelectors)
            operationOn(row, QStringLiteral("setMergeSelectors"), c, selector);
        keyPathOn(row, QStringLiteral("duplicateKeyPath"), c, r.duplicateKeyPath);
        for (const QString& path : r.getCollectibleKeyPath)
            keyPathOn(row, QStringLiteral("getCollectibleKeyPath"), c, path);
        // The records a duplicate person or value leaves behind are read on the duplicate's
        // relationship's members.
        const KeyBinding* dup =
            c && !r.duplicateKeyPath.isEmpty() ? c->binding(r.duplicateKeyPath) : nullptr;
        // Stays null when there is no duplicate path or when it names no relationship.
        const ClassInfo* records = dup && dup->property && dup->property->isRelationship()
                                       ? m_classes.byEntityName(dup->property->destinationEntity)
                                       : nullptr;
        // Without a records class, the item paths and the sort descriptor are walked on the row's
        // own class instead.
        for (const QString& path : r.itemKeyPaths)
            keyPathOn(row, QStringLiteral("itemKeyPaths"), records ? records : c, path);
        if (!r.mergeSortDescriptor.isEmpty())
            keyPathOn(row, QStringLiteral("mergeSortDescriptor"), records ? records : c,
                      r.mergeSortDescriptor);
    }
}

QSet<QString> comicOutsideClasses()
{
    return {QStringLiteral("NSTextFieldCell"),
            QStringLiteral("NSImageCell"),
            QStringLiteral("CBLevelIndicatorCell"),
            QStringLiteral("CBFirstLetter"),
            QStringLiteral("NSString"),
            QStringLiteral("NSNumber"),
            QStringLiteral("CBSearchResultComic")};
}

QStringList comicListRowClasses()
{
    return {QStringLiteral("CBFolder"), QStringLiteral("CBComicStory")};
}

// Works in three passes: keys of the types with a known reader, keys of all types, then the
// table's rows in order to place those that no type lists. The result is meant for the
// xmlReceivers argument of TableLinker.
QHash<QString, QString> comicXmlReceivers(const CBApplicationDelegate& metadata)
{
    QHash<QString, QString> receivers;
    const std::pair<int, const char*> types[] = {
        {0, "CBSearchResultComic"}, {1, "CBSearchResultComic"}, {4, "CBSearchResultComic"},
        {7, "CBSearchResultComic"}, {32, "CBCharacterPerson"},  {34, "CBCreditPerson"}};
    for (const auto& [type, receiver] : types)
        for (const QString& key : metadata.xmlParsingForType(type).value_or(QStringList()))
            if (!receivers.contains(key))
                receivers.insert(key, QString::fromLatin1(receiver));
    QSet<QString> listed;
    // Keys the item reads are gathered here as well, so that the next loop can tell them from keys
    // no type lists.
    for (int type = 0; type < kQueryTypeLimit; ++type)
        for (const QString& key : metadata.xmlParsingForType(type).value_or(QStringList()))
            listed.insert(key);
    QString previous;
    for (const CBXMLParsingMetadata& row : comic::xmlParsingRows()) {
        // Say A is read by CBCreditPerson, B and C are in no type, and D is read by the item. B
        // takes the receiver of A, and C takes it from B. D is listed, so it gets none, and an
        // unlisted row after D gets none either.
        if (!listed.contains(row.key) && !previous.isEmpty())
            receivers.insert(row.key, previous);
        // Read back after the insert, so a receiver just inherited passes on to the next row. For
        // a row of the item this gives an empty text, which ends the run.
        previous = receivers.value(row.key);
    }
    return receivers;
}

} // namespace cv::model
