#include "model/store/Context.h"

#include "model/store/CommitUnderWay.h"

#include "model/core/ClassInfo.h"
#include "model/core/ClassRegistry.h"
#include "model/core/MatchIndex.h"
#include "model/core/Object.h"
#include "model/store/SaveSummary.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SharedTexts.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/StoreValues.h"

#include <QObject>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QVarLengthArray>

#include <algorithm>
#include <exception>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace cv::model
{

namespace
{

// A whole-table load reads each page of the table once and never again. Through the
// connection's large cache (kept for saves of thousands of items) every one of those pages was
// allocated and kept: a third of an open's read of 100,000 comics went into growing that cache,
// which then held 64 MB nobody read. During the load the connection keeps a small cache; once
// it is done the large one is allowed again, emptied of the table's pages. Inside a transaction
// the cache is left alone: its changed pages must stay until the commit.
//
// Nor is it once a save's hooks have read the long texts of its rows: shrinking it dropped the
// pages of those rows, and the write right after read every one of them from the file again (a
// first edit of every comic read the comic table twice).
class SmallCacheWhileScanning
{
public:
    SmallCacheWhileScanning(SqliteDatabase& db, bool keepCache)
        : m_db(db)
        , m_kept(keepCache || db.inTransaction() ? 0 : db.scalar("PRAGMA cache_size"))
    {
        if (m_kept != 0)
            m_db.exec("PRAGMA cache_size = -2048");
    }
    ~SmallCacheWhileScanning()
    {
        if (m_kept == 0)
            return;
        try {
            m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_kept).toLatin1().constData());
        } catch (const std::exception&) {
            // The connection keeps the small cache: slower saves, nothing lost.
        }
    }
    SmallCacheWhileScanning(const SmallCacheWhileScanning&) = delete;
    SmallCacheWhileScanning& operator=(const SmallCacheWhileScanning&) = delete;

private:
    SqliteDatabase& m_db;
    qint64 m_kept;
};

void bindAll(SqliteStatement& statement, const ValueList& bindings)
{
    for (int i = 0; i < bindings.size(); ++i) {
        const Value& v = bindings.at(i);
        if (v.isNil())
            statement.bindNull(i + 1);
        else if (v.type() == Value::Type::Int || v.type() == Value::Type::Bool)
            statement.bind(i + 1, v.toInt());
        else if (v.type() == Value::Type::Double)
            statement.bind(i + 1, v.toDouble());
        else if (v.type() == Value::Type::DateTime)
            statement.bind(i + 1, v.toDateTime().toMSecsSinceEpoch());
        else
            statement.bind(i + 1, v.toString());
    }
}

// The other side of `object`'s relationship, on `target`; the inverse's name may depend on the
// entity of `object` when its class stands for several.
const PropertyInfo* inverseOf(const PropertyInfo& property, const Object& object,
                              const Object& target)
{
    const QString& name = property.inverseNameFor(object.entityName());
    return name.isEmpty() ? nullptr : target.classInfo().property(name);
}

} // namespace

Context::Context(Store& store, const SchemaMapping& mapping, Role role, UndoSink* undo)
    : m_store(store)
    , m_mapping(mapping)
    , m_role(role)
    , m_undo(role == Role::Main ? undo : nullptr)
    , m_thread(QThread::currentThread())
    // Shared: a save may leave its commit to a thread of its own (saveBehind).
    , m_ownConnection(role == Role::Main ? nullptr
                                         : store.openConnection(SqliteDatabase::Threads::Shared))
    , m_db(role == Role::Main ? store.mainConnection() : *m_ownConnection)
    , m_receiver(std::make_unique<MergeReceiver>([this] { mergePendingSaves(); }))
{
    m_store.addObserver(this);
    for (const ClassInfo* info : classes().classes()) {
        for (const PropertyInfo* property : info->properties()) {
            if (!property->orderKey.isEmpty())
                m_orderKeys.insert(property->orderKey);
        }
    }
}

Context::~Context()
{
    // The connection goes with the context: a commit left running ends first.
    awaitCommit();
    closeReadTransaction();
    m_store.removeObserver(this);
    // Objects point at each other; none may run a hook into a half-destroyed context.
    m_tables.clear();
}

void Context::checkThread() const
{
    if (QThread::currentThread() != m_thread)
        qFatal("A context was used outside the thread that owns it");
}

Context::ReadScope::ReadScope(Context& context)
    : m_context(context)
{
    m_context.checkThread();
    ++m_context.m_readScopes;
    m_context.openReadTransaction();
}

Context::ReadScope::~ReadScope()
{
    if (--m_context.m_readScopes == 0)
        m_context.closeReadTransaction();
}

void Context::setCheckpointAtCommit(bool atCommit)
{
    checkThread();
    // The main connection serves the document, which keeps SQLite's own checkpoints.
    if (m_role != Role::Background)
        return;
    // 1000 pages is SQLite's default.
    m_db.exec(atCommit ? "PRAGMA wal_autocheckpoint = 1000" : "PRAGMA wal_autocheckpoint = 0");
}

void Context::openReadTransaction()
{
    if (m_role != Role::Background || m_reading || m_readScopes == 0 || m_db.inTransaction())
        return;
    try {
        // Deferred: the snapshot is taken at the first read, not now.
        m_db.exec("BEGIN");
        m_reading = true;
    } catch (const std::exception&) {
        // Each statement then reads on its own, as without a scope.
    }
}

void Context::closeReadTransaction()
{
    if (!m_reading)
        return;
    m_reading = false;
    try {
        m_db.exec("COMMIT");
    } catch (const std::exception&) {
        try {
            m_db.exec("ROLLBACK");
        } catch (const std::exception&) {
            // Nothing was written in it; closing the connection ends it.
        }
    }
}

const ClassRegistry& Context::classes() const
{
    return m_mapping.classes();
}

// --- Loading --------------------------------------------------------------------------------

Context::TableRows& Context::tableRows(const QString& table)
{
    return m_tables[table];
}

Object* Context::findLoaded(const QString& table, qint64 row) const
{
    const auto t = m_tables.find(table);
    if (t == m_tables.end())
        return nullptr;
    const auto r = t->second.rows.find(row);
    return r == t->second.rows.end() ? nullptr : r->second.get();
}

void Context::adopt(std::unique_ptr<Object> object, const EntityMapping& mapping, qint64 row)
{
    object->attach(this, ObjectId{mapping.entity, row});
    tableRows(mapping.table).rows[row] = std::move(object);
}

Object* Context::materialize(const QString& table, SqliteStatement& statement)
{
    const qint64 row = statement.int64(0);
    if (Object* existing = findLoaded(table, row))
        return existing;
    const EntityMapping* mapping = nullptr;
    if (statement.isNull(1)) {
        const auto entities = m_mapping.entitiesOfTable(table);
        mapping = entities.empty() ? nullptr : entities.front();
    } else {
        mapping = m_mapping.forEntity(statement.text(1));
    }
    if (!mapping)
        return nullptr; // a row of an entity this program does not know: left alone
    return materializeRow(rowTarget(*mapping), statement);
}

Context::RowTarget Context::rowTarget(const EntityMapping& mapping, bool wholeLoad)
{
    RowTarget target;
    target.rows = &tableRows(mapping.table);
    target.mapping = &mapping;
    // The identity map is node-based: the rows of a table stay where they are as tables are added.
    target.toOneRows.reserve(mapping.toOnes.size());
    for (const auto& t : mapping.toOnes)
        target.toOneRows.push_back(t.targetTable.isEmpty() ? nullptr : &tableRows(t.targetTable));
    auto addFault = [&](const PropertyInfo& property) {
        const auto word = static_cast<size_t>(property.index) / 64;
        if (word >= target.faults.size())
            target.faults.resize(word + 1, 0);
        target.faults[word] |= std::uint64_t{1} << (property.index % 64);
    };
    for (const auto& a : mapping.lazyAttributes)
        addFault(*a.property);
    for (const auto& a : mapping.attributes) {
        if (wholeLoad && a.property->readOnFirstUse)
            addFault(*a.property);
    }
    for (const auto& m : mapping.toManys)
        addFault(*m.property);
    return target;
}

Object* Context::materializeRow(const RowTarget& target, SqliteStatement& statement)
{
    const EntityMapping& mapping = *target.mapping;
    const qint64 row = statement.int64(0);
    const auto loaded = target.rows->rows.find(row);
    if (loaded != target.rows->rows.end())
        return loaded->second.get();
    if (!m_deletedIds.isEmpty() && m_deletedIds.contains(ObjectId{mapping.entity, row}))
        return nullptr; // deleted here but not saved yet: the row is not this context's object
    // The mapping's own class makes the object: no lookup by name per row.
    if (!mapping.classInfo || !mapping.classInfo->isStored())
        return nullptr;
    // A stored class makes objects, in this context's arena: a large table's rows then cost a
    // few hundred page faults rather than one per page.
    std::unique_ptr<Object> owned = mapping.classInfo->createIn(*m_arena);
    if (!owned)
        return nullptr;
    Object* object = owned.get();
    // Filled before it joins the context: a new object is in no lookup index and has no fault
    // marked yet, so its stored values go straight to their members, with no old value read,
    // no fault bit cleared and no index told.
    int column = mapping.firstAttributeColumn();
    for (const auto& a : mapping.attributes) {
        const StorageType storage = a.property->storage;
        if (const PropertyAccessor* accessor = a.property->accessor) {
            // A whole table's texts that nearly every row holds its own of stay the store's
            // bytes until read: no string per row for what the first screen reads for a few.
            const char* kept = target.texts && storage == StorageType::Text && accessor->keepsUtf8()
                                   ? target.texts->keepUtf8(statement, column, *m_arena)
                                   : nullptr;
            if (kept)
                accessor->setKeptUtf8(*object, kept);
            else
                accessor->setPrimitive(
                    *object, target.texts ? readColumn(statement, column, storage, *target.texts)
                                          : readColumn(statement, column, storage));
        }
        ++column;
    }
    object->setFaultWords(target.faults);
    object->attach(this, ObjectId{mapping.entity, row});
    target.rows->rows[row] = std::move(owned);
    // Read every key before following any: following may reuse this statement's connection.
    // On the stack for the usual few dozen references: no heap buffer per row of a large table.
    QVarLengthArray<std::pair<size_t, qint64>, 64> keys;
    for (size_t i = 0; i < mapping.toOnes.size(); ++i) {
        if (!statement.isNull(column))
            keys.emplace_back(i, statement.int64(column));
        ++column;
    }
    for (const auto& [index, key] : keys) {
        const EntityMapping::ToOne& toOne = mapping.toOnes[index];
        Object* linked = nullptr;
        if (const TableRows* rows = target.toOneRows[index]) {
            const auto found = rows->rows.find(key);
            linked = found == rows->rows.end() ? nullptr : found->second.get();
        }
        if (!linked)
            linked = loadAny(toOne.targetTable, key);
        if (linked)
            linkPrimitive(*object, *toOne.property, linked, toOne.targetClass, toOne.inverse);
    }
    object->awakeFromFetch();
    if (m_role == Role::Main && !m_valueIndexes.empty())
        indexObject(*object, true);
    return object;
}

Object* Context::loadRow(const EntityMapping& mapping, qint64 row)
{
    if (Object* existing = findLoaded(mapping.table, row))
        return existing;
    // Cached: a statement is free again once its row is read, before any reference is followed.
    StatementUse statement = m_db.cached(QStringLiteral("SELECT %1 FROM \"%2\" WHERE id = ?")
                                             .arg(mapping.selectList, mapping.table));
    statement->bind(1, row);
    return statement->step() ? materialize(mapping.table, *statement) : nullptr;
}

Object* Context::loadAny(const QString& table, qint64 row)
{
    if (Object* existing = findLoaded(table, row))
        return existing;
    const auto entities = m_mapping.entitiesOfTable(table);
    if (entities.empty())
        return nullptr;
    // Rows of a shared table all have the same select list up to their own columns, so the row
    // is read as its own entity once the discriminator is known.
    const EntityMapping* mapping = entities.front();
    if (mapping->sharedTable) {
        StatementUse which =
            m_db.cached(QStringLiteral("SELECT entity FROM \"%1\" WHERE id = ?").arg(table));
        which->bind(1, row);
        if (!which->step())
            return nullptr;
        mapping = m_mapping.forEntity(which->text(0));
        which->reset();
        if (!mapping)
            return nullptr;
    }
    return loadRow(*mapping, row);
}

void Context::ensureTableLoaded(const QString& table)
{
    TableRows& rows = tableRows(table);
    if (m_role != Role::Main || rows.loaded || rows.loading)
        return;
    rows.loading = true;
    const SmallCacheWhileScanning smallCache(m_db, hooksReadSavedRows());
    const auto entities = m_mapping.entitiesOfTable(table);
    // The targets of this table's references come first, so rows link without single loads.
    for (const EntityMapping* mapping : entities) {
        for (const auto& t : mapping->toOnes) {
            if (!t.targetTable.isEmpty() && t.targetTable != table)
                ensureTableLoaded(t.targetTable);
        }
    }
    // Sized once: growing the identity map row by row rehashes it a dozen times on a large table.
    SqliteStatement counted(m_db, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
    if (counted.step())
        rows.rows.reserve(rows.rows.size() + size_t(counted.int64(0)));
    counted.reset();
    SharedTexts texts;
    for (const EntityMapping* mapping : entities) {
        QString sql =
            QStringLiteral("SELECT %1 FROM \"%2\"").arg(mapping->wholeLoadSelectList, table);
        if (mapping->sharedTable)
            sql += QStringLiteral(" WHERE entity = ?");
        SqliteStatement statement(m_db, sql);
        if (mapping->sharedTable)
            statement.bind(1, mapping->entity);
        // The statement reads one entity's rows (a shared table's are filtered by it), so each
        // row is made without finding its entity or its table again.
        RowTarget target = rowTarget(*mapping, true);
        target.texts = &texts;
        while (statement.step())
            materializeRow(target, statement);
        for (const auto& a : mapping->attributes) {
            if (a.property->readOnFirstUse &&
                std::ranges::find(rows.unreadColumns, a.property,
                                  &TableRows::UnreadColumn::property) == rows.unreadColumns.end())
                rows.unreadColumns.push_back({a.property});
        }
    }
    rows.loading = false;
    rows.loaded = true;
}

bool Context::readColumnOnFirstUse(Object& object, const EntityMapping& mapping,
                                   const PropertyInfo& property)
{
    // The first screen reads the texts of a comic or two (the selected one's cover, its link for
    // the menus): those read their own row. A reader of many, such as a save rebuilding search
    // texts, an export or a lookup, soon goes past them and reads the column in one pass.
    constexpr int kReadAlone = 32;
    TableRows& rows = tableRows(mapping.table);
    const auto unread =
        std::ranges::find(rows.unreadColumns, &property, &TableRows::UnreadColumn::property);
    if (unread == rows.unreadColumns.end() || ++unread->readAlone <= kReadAlone)
        return false;
    rows.unreadColumns.erase(unread);
    // The asking object has cleared its bit: marked again, its text comes with the others'.
    object.setFault(property, true);
    const SmallCacheWhileScanning smallCache(m_db, hooksReadSavedRows());
    // Every entity of a shared table holds the text in the same column.
    SqliteStatement statement(m_db, QStringLiteral("SELECT id, \"%1\" FROM \"%2\"")
                                        .arg(mapping.columnOf(property), mapping.table));
    while (statement.step()) {
        const auto loaded = rows.rows.find(statement.int64(0));
        // Set while still marked unread: a value not read yet is in no index of the context.
        if (loaded != rows.rows.end() && loaded->second->isFault(property))
            loaded->second->setPrimitiveValue(property, readColumn(statement, 1, property.storage));
    }
    // A row gone from the store meanwhile leaves its object's text nil, as a single read would.
    object.setFault(property, false);
    return true;
}

void Context::readUnreadTextsOfDeleted()
{
    std::unordered_map<const EntityMapping*, std::vector<Object*>> byEntity;
    for (const std::unique_ptr<Object>& object : m_deleted) {
        if (object->objectID().isTemporary())
            continue;
        if (const EntityMapping* mapping = m_mapping.forObject(*object))
            byEntity[mapping].push_back(object.get());
    }
    for (const auto& [mapping, objects] : byEntity) {
        std::vector<EntityMapping::Column> unread;
        std::ranges::copy_if(mapping->attributes, std::back_inserter(unread),
                             [](const auto& a) { return a.property->readOnFirstUse; });
        if (!unread.empty())
            prefetchLongTexts(*mapping, unread, objects);
    }
}

void Context::releaseLongText(Object& object, const PropertyInfo& property, ReleasedTexts* freed)
{
    if (object.isFault(property) || object.isInserted() || object.objectID().isTemporary() ||
        isChanged(object, property))
        return;
    std::unique_ptr<QString> taken;
    if (freed && property.accessor->takeText(object, taken))
        freed->add(std::move(taken));
    else
        property.accessor->setPrimitive(object, Value());
    object.setFault(property, true);
}

void Context::releaseLongTexts(std::span<Object* const> objects)
{
    if (m_role != Role::Main)
        return; // a background context's objects go with it
    // A save's objects come in runs of one class: its mapping is looked up once a run, not by
    // each object's entity name.
    const ClassInfo* runClass = nullptr;
    QString runEntity;
    const EntityMapping* mapping = nullptr;
    for (Object* object : objects) {
        if (&object->classInfo() != runClass || object->objectID().entity != runEntity) {
            runClass = &object->classInfo();
            runEntity = object->objectID().entity;
            mapping = m_mapping.forObject(*object);
        }
        if (!mapping)
            continue;
        for (const auto& a : mapping->lazyAttributes)
            releaseLongText(*object, *a.property, &m_releasedTexts);
    }
    m_releasedTexts.free();
}

bool Context::passes(const Predicate& predicate, const EntityMapping& mapping, Object& object)
{
    if (predicate.isEmpty())
        return true;
    const auto& lazy = mapping.lazyAttributes;
    if (m_role != Role::Main || lazy.empty())
        return predicate.evaluate(object);
    std::uint64_t unloaded = 0;
    for (size_t i = 0; i < lazy.size() && i < 64; ++i) {
        if (object.isFault(*lazy[i].property))
            unloaded |= std::uint64_t{1} << i;
    }
    const bool passed = predicate.evaluate(object);
    for (size_t i = 0; unloaded != 0 && i < lazy.size() && i < 64; ++i) {
        if (unloaded & (std::uint64_t{1} << i))
            releaseLongText(object, *lazy[i].property);
    }
    return passed;
}

void Context::loadEntities(const QStringList& entities)
{
    checkThread();
    for (const QString& entity : entities) {
        for (const EntityMapping* mapping : m_mapping.concrete(entity))
            ensureTableLoaded(mapping->table);
    }
}

void Context::linkPrimitive(Object& object, const PropertyInfo& property, Object* target,
                            const ClassInfo* knownClass, const PropertyInfo* known)
{
    const PropertyAccessor* accessor = property.accessor;
    Object* old = accessor->readOne(object);
    if (old == target)
        return;
    accessor->writeOne(object, target);
    for (Object* side : {old, target}) {
        if (!side)
            continue;
        const PropertyInfo* inverse = knownClass && &side->classInfo() == knownClass
                                          ? known
                                          : inverseOf(property, object, *side);
        if (!inverse || side->isFault(*inverse))
            continue;
        if (inverse->kind == PropertyKind::ToMany) {
            ObjectSet* members = inverse->accessor->members(*side);
            if (side == target)
                members->insert(&object);
            else
                members->remove(&object);
        } else if (inverse->kind == PropertyKind::ToOne) {
            inverse->accessor->writeOne(*side, side == target ? &object : nullptr);
        }
    }
}

void Context::fulfillFault(Object& object, const PropertyInfo& property)
{
    checkThread();
    // The object has cleared the property's bit before asking.
    const EntityMapping* mapping = m_mapping.forObject(object);
    if (!mapping || object.objectID().isTemporary()) {
        object.setFault(property, false);
        return;
    }
    if (property.kind == PropertyKind::ToMany) {
        if (m_role == Role::Main && m_ownListsOnly == 0)
            fillAllToMany(mapping->table, property, object);
        else
            fulfillToMany(object, property);
        object.setFault(property, false);
        return;
    }
    object.setFault(property, false);
    const QString column = mapping->columnOf(property);
    if (column.isEmpty())
        return;
    if (!m_longTextsOnFirstRead.empty()) {
        // Marked unread again meanwhile, so the asking object's text comes with the others'.
        object.setFault(property, true);
        prefetchSavedLongText(property);
        if (!object.isFault(property))
            return;
        object.setFault(property, false);
    }
    if (property.readOnFirstUse && readColumnOnFirstUse(object, *mapping, property))
        return;
    StatementUse statement = m_db.cached(
        QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(column, mapping->table));
    statement->bind(1, object.objectID().row);
    if (statement->step())
        object.setPrimitiveValue(property, readColumn(*statement, 0, property.storage));
}

Context::OwnListsOnly::OwnListsOnly(Context& context)
    : m_context(context)
{
    m_context.checkThread();
    ++m_context.m_ownListsOnly;
}

Context::OwnListsOnly::~OwnListsOnly()
{
    --m_context.m_ownListsOnly;
}

namespace
{

// Members in the order of their order key, ties (and unordered members) in row order. The key
// comes as an id, so that sorting the lists of a whole table looks its name up once; `ordered`
// is room the caller may keep for the next list.
void sortByOrderKey(std::vector<Object*>& members, KeyId orderKey,
                    std::vector<std::pair<double, Object*>>& ordered)
{
    if (orderKey == kNoKey) {
        std::sort(members.begin(), members.end(),
                  [](Object* a, Object* b) { return a->objectID().row < b->objectID().row; });
        return;
    }
    // Each member's order read once, not once per comparison.
    ordered.clear();
    ordered.reserve(members.size());
    for (Object* member : members)
        ordered.emplace_back(member->valueForKey(orderKey).toDouble(), member);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first
                                  : a.second->objectID().row < b.second->objectID().row;
    });
    for (std::size_t i = 0; i < members.size(); ++i)
        members[i] = ordered[i].second;
}

void sortByOrderKey(std::vector<Object*>& members, const QString& orderKey)
{
    std::vector<std::pair<double, Object*>> ordered;
    sortByOrderKey(members, Keys::find(orderKey), ordered);
}

void setMembers(Object& owner, const PropertyInfo& property, std::span<Object* const> members)
{
    ObjectSet* set = property.accessor->members(owner);
    set->clear();
    set->reserve(qsizetype(members.size()));
    for (Object* member : members)
        set->insert(member);
}

} // namespace

void Context::fulfillToMany(Object& object, const PropertyInfo& property)
{
    const EntityMapping* mapping = m_mapping.forObject(object);
    const EntityMapping::ToMany* toMany = mapping ? mapping->toMany(property) : nullptr;
    object.setFault(property, false); // before loading members, whose links look at this side
    if (!toMany || toMany->memberTable.isEmpty())
        return;
    std::vector<qint64> rows;
    QString sql;
    if (toMany->isJoin())
        sql = QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?")
                  .arg(toMany->memberColumn, toMany->joinTable, toMany->ownerColumn);
    else if (!toMany->memberForeignKey.isEmpty())
        sql = QStringLiteral("SELECT id FROM \"%1\" WHERE \"%2\" = ?")
                  .arg(toMany->memberTable, toMany->memberForeignKey);
    if (!sql.isEmpty()) {
        // Cached: a background walk asks this of every object it reads. The statement is done
        // with before any member is loaded.
        StatementUse statement = m_db.cached(sql);
        statement->bind(1, object.objectID().row);
        while (statement->step())
            rows.push_back(statement->int64(0));
        statement->reset();
    }
    assignMembers(object, property, *toMany, rows);
}

void Context::assignMembers(Object& object, const PropertyInfo& property,
                            const EntityMapping::ToMany& toMany, const std::vector<qint64>& rows)
{
    object.setFault(property, false);
    std::vector<Object*> members;
    members.reserve(rows.size());
    for (qint64 row : rows) {
        Object* member = loadAny(toMany.memberTable, row);
        // A shared table holds the rows of sibling entities under the same foreign key.
        if (member && !member->isDeleted() &&
            classes().isSubentity(member->entityName(), property.destinationEntity))
            members.push_back(member);
    }
    // Members this context added but has not saved stay members.
    for (Object* member : *property.accessor->members(object)) {
        if (std::find(members.begin(), members.end(), member) == members.end())
            members.push_back(member);
    }
    sortByOrderKey(members, property.orderKey);
    setMembers(object, property, members);
}

void Context::fillAllToMany(const QString& ownerTable, const PropertyInfo& property, Object& asking)
{
    // The owners' entities in the table; a class standing for several entities may keep this
    // relationship in a join table for some entities and by the members' foreign key for others.
    std::vector<const EntityMapping::ToMany*> joins;
    const EntityMapping::ToMany* byForeignKey = nullptr;
    QSet<QString> inverseNames;
    for (const EntityMapping* owner : m_mapping.entitiesOfTable(ownerTable)) {
        if (!owner->classInfo->isKindOf(*property.declaringClass))
            continue;
        const EntityMapping::ToMany* toMany = owner->toMany(property);
        if (!toMany || toMany->memberTable.isEmpty())
            continue;
        if (!toMany->isJoin()) {
            byForeignKey = toMany;
            inverseNames.insert(property.inverseNameFor(owner->entity));
        } else if (std::none_of(joins.begin(), joins.end(),
                                [&](const auto* j) { return j->joinTable == toMany->joinTable; })) {
            joins.push_back(toMany);
        }
    }
    if (joins.empty() && !byForeignKey)
        return;

    // Every link as an (owner, member) pair of one list, grouped by owner by sorting it: a list
    // of its own for each owner, in a node of a table, grown link by link and sorted through one
    // more list, cost the credits of 100,000 comics five heap blocks a comic.
    std::vector<std::pair<Object*, Object*>> links;
    for (const EntityMapping::ToMany* toMany : joins) {
        ensureTableLoaded(toMany->memberTable);
        SqliteStatement statement(
            m_db, QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\"")
                      .arg(toMany->ownerColumn, toMany->memberColumn, toMany->joinTable));
        while (statement.step()) {
            Object* owner = findLoaded(ownerTable, statement.int64(0));
            Object* member = findLoaded(toMany->memberTable, statement.int64(1));
            if (owner && member)
                links.emplace_back(owner, member);
        }
    }
    if (byForeignKey) {
        const EntityMapping::ToMany* toMany = byForeignKey;
        // Rows of the members' table this context deleted unread (every comic's credits
        // cleared) would be read by a whole load only to be skipped, while the lists filled now
        // (the stories' credits, for the search texts the clear rebuilds) are of other rows:
        // then only the rows naming an owner by this key are read, by its index, and the table
        // loads whole on its first other use.
        const TableRows& memberRows = tableRows(toMany->memberTable);
        const auto memberEntities = m_mapping.entitiesOfTable(toMany->memberTable);
        const EntityMapping* only =
            memberEntities.size() == 1 && !memberEntities.front()->sharedTable
                ? memberEntities.front()
                : nullptr;
        if (only && !memberRows.loaded && !memberRows.loading &&
            std::any_of(m_deletedUnread.begin(), m_deletedUnread.end(),
                        [only](const ObjectId& id) { return id.entity == only->entity; })) {
            for (const auto& t : only->toOnes) {
                if (!t.targetTable.isEmpty() && t.targetTable != toMany->memberTable)
                    ensureTableLoaded(t.targetTable);
            }
            // Every key sorts at or after the least integer and no null does: "IS NOT NULL"
            // would scan the whole table instead.
            SqliteStatement statement(
                m_db, QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"%3\" >= ?")
                          .arg(only->selectList, toMany->memberTable, toMany->memberForeignKey));
            statement.bind(1, std::numeric_limits<qint64>::min());
            const RowTarget target = rowTarget(*only);
            while (statement.step())
                materializeRow(target, statement);
        } else {
            ensureTableLoaded(toMany->memberTable);
        }
        const TableRows& members = tableRows(toMany->memberTable);
        links.reserve(links.size() + members.rows.size());
        // Owners of several entities may be paired with members under different inverses.
        QHash<const ClassInfo*, std::vector<const PropertyInfo*>> inverses; // by member class
        for (const auto& [row, member] : members.rows) {
            if (!classes().isSubentity(member->entityName(), property.destinationEntity))
                continue;
            auto found = inverses.find(&member->classInfo());
            if (found == inverses.end()) {
                std::vector<const PropertyInfo*> toOnes;
                for (const QString& name : inverseNames) {
                    const PropertyInfo* inverse = member->classInfo().property(name);
                    if (inverse && inverse->kind == PropertyKind::ToOne)
                        toOnes.push_back(inverse);
                }
                found = inverses.insert(&member->classInfo(), std::move(toOnes));
            }
            for (const PropertyInfo* inverse : *found) {
                Object* owner = inverse->accessor->readOne(*member);
                if (owner && (inverseNames.size() == 1 ||
                              member->classInfo().property(
                                  property.inverseNameFor(owner->entityName())) == inverse))
                    links.emplace_back(owner, member.get());
            }
        }
    }
    std::sort(links.begin(), links.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // The owners of the table whose list is unread, and the asking one, get theirs.
    const auto fills = [&](const Object& owner) {
        return owner.classInfo().isKindOf(*property.declaringClass) &&
               (owner.isFault(property) || &owner == &asking);
    };
    const KeyId orderKey = Keys::find(property.orderKey);
    std::vector<std::pair<double, Object*>> ordered;
    std::vector<Object*> held;
    bool askingFilled = false;
    const TableRows& owners = tableRows(ownerTable);
    const auto inTable = [&](const Object& owner) {
        const auto found = owners.rows.find(owner.objectID().row);
        return found != owners.rows.end() && found->second.get() == &owner;
    };
    for (std::size_t first = 0; first < links.size();) {
        Object* owner = links[first].first;
        std::size_t end = first + 1;
        while (end < links.size() && links[end].first == owner)
            ++end;
        // A member's reference may lead out of the table (or to a deleted owner): not filled.
        if (fills(*owner) && inTable(*owner)) {
            held.clear();
            for (std::size_t i = first; i < end; ++i)
                held.push_back(links[i].second);
            owner->setFault(property, false);
            sortByOrderKey(held, orderKey, ordered);
            setMembers(*owner, property, held);
            askingFilled = askingFilled || owner == &asking;
        }
        first = end;
    }
    for (const auto& [row, owner] : owners.rows) {
        if (!fills(*owner) || (owner.get() == &asking && askingFilled))
            continue;
        owner->setFault(property, false);
        property.accessor->members(*owner)->clear();
    }
}

void Context::keepMemberOrder(Object& member, const PropertyInfo* changedKey)
{
    // A member whose order key changed, or that came back (undo, another context's save), goes
    // to its place in every ordered list holding it, not to the end.
    for (const PropertyInfo* property : member.classInfo().properties()) {
        Object* owner = property->kind == PropertyKind::ToOne ? member.toOne(*property) : nullptr;
        const PropertyInfo* inverse =
            owner ? owner->classInfo().property(property->inverseNameFor(member.entityName()))
                  : nullptr;
        if (!inverse || inverse->kind != PropertyKind::ToMany || inverse->orderKey.isEmpty() ||
            owner->isFault(*inverse) || (changedKey && changedKey->name != inverse->orderKey))
            continue;
        keepOrderOf(*owner, *inverse);
    }
}

void Context::keepOrderOf(Object& owner, const PropertyInfo& toMany)
{
    const ObjectSet& items = *toMany.accessor->members(owner);
    const auto before = [&](Object* a, Object* b) {
        return a->valueForKey(toMany.orderKey).toDouble() <
               b->valueForKey(toMany.orderKey).toDouble();
    };
    if (std::is_sorted(items.begin(), items.end(), before))
        return;
    std::vector<Object*> members = items.items();
    std::stable_sort(members.begin(), members.end(), before);
    setMembers(owner, toMany, members);
}

// --- Fetching -------------------------------------------------------------------------------

std::vector<Object*> Context::candidates(const EntityMapping& mapping, const FetchRequest& request)
{
    std::vector<Object*> result;
    auto accept = [&](Object* object) {
        ++m_candidatesVisited;
        if (object && !object->isDeleted() && &object->classInfo() == mapping.classInfo &&
            object->objectID().entity == mapping.entity)
            result.push_back(object);
    };
    if (m_role == Role::Main) {
        ensureTableLoaded(mapping.table);
        if (auto found = lookUp(mapping, request.predicate)) {
            for (Object* object : *found)
                accept(object);
            return result;
        }
        for (const auto& [row, object] : tableRows(mapping.table).rows)
            accept(object.get());
        return result;
    }
    // On demand: the rows the predicate selects in SQL (all rows of the entity when it cannot
    // be said in SQL), then this context's own unsaved objects and edits.
    QString sql =
        QStringLiteral("SELECT %1 FROM \"%2\" t").arg(mapping.qualifiedSelectList, mapping.table);
    QStringList where;
    ValueList bindings;
    if (mapping.sharedTable) {
        where << QStringLiteral("t.entity = ?");
        bindings << Value(mapping.entity);
    }
    const std::optional<Predicate::Sql> translated = sqlFilter(mapping, request.predicate);
    if (translated) {
        where << QLatin1Char('(') + translated->where + QLatin1Char(')');
        bindings << translated->bindings;
    }
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // Each row is made from the statement that found it, not read again by its id. A row this
    // context holds already keeps its object (and its unsaved edits); one deleted here stays out.
    // Following a row's references reads through other statements of the connection.
    const RowTarget target = rowTarget(mapping);
    const auto readRows = [&](SqliteStatement& statement) {
        bindAll(statement, bindings);
        while (statement.step())
            accept(materializeRow(target, statement));
    };
    // Lookups by value (find-or-create) repeat one SQL text: it stays prepared. Other shapes
    // vary with their constants (IN lists) and are prepared for the call.
    if (request.predicate.equalityLookup()) {
        StatementUse cached = m_db.cached(sql);
        readRows(*cached);
    } else {
        SqliteStatement own(m_db, sql);
        readRows(own);
    }
    if (auto found = lookUp(mapping, request.predicate)) {
        for (Object* object : *found)
            accept(object);
    } else {
        for (Object* object : m_inserted.ofEntity(mapping.entity))
            accept(object);
    }
    // The SQL test reads stored columns only: an updated object whose columns are unchanged
    // answers it as its row did, and was found above if it passes.
    const std::vector<Object*>& updated = m_updated.ofEntity(mapping.entity, translated.has_value());
    if (updated.empty())
        return result;
    const std::unordered_set<const Object*> found(result.begin(), result.end());
    for (Object* object : updated) {
        if (!found.count(object))
            accept(object);
    }
    return result;
}

std::optional<Predicate::Sql> Context::sqlFilter(const EntityMapping& mapping,
                                                 const Predicate& predicate) const
{
    if (predicate.isEmpty())
        return std::nullopt;
    auto translated = predicate.toSql(*mapping.classInfo, classes(), QStringLiteral("t"));
    if (!translated || hasUnsavedUpdatesIn(translated->destinationTables))
        return std::nullopt;
    return translated;
}

bool Context::hasUnsavedUpdatesIn(const QStringList& tables) const
{
    if (tables.isEmpty())
        return false;
    // By entity: the edited objects are many in a long import, their entities few.
    return std::ranges::any_of(m_updated.entities(), [&](const QString& entity) {
        const EntityMapping* mapping = m_mapping.forEntity(entity);
        return mapping && tables.contains(mapping->table);
    });
}

bool Context::hasUnsavedChangesIn(const QString& table) const
{
    const auto inTable = [&](const Object* object) {
        const EntityMapping* mapping = m_mapping.forClass(object->classInfo());
        return !mapping || mapping->table == table;
    };
    return std::any_of(m_inserted.begin(), m_inserted.end(), inTable) ||
           std::any_of(m_deleted.begin(), m_deleted.end(),
                       [&](const auto& object) { return inTable(object.get()); }) ||
           std::any_of(m_deletedUnread.begin(), m_deletedUnread.end(),
                       [&](const ObjectId& id) {
                           const EntityMapping* mapping = m_mapping.forEntity(id.entity);
                           return !mapping || mapping->table == table;
                       }) ||
           hasUnsavedUpdatesIn(QStringList{table});
}

std::optional<qint64> Context::countInSql(const FetchRequest& request)
{
    qint64 total = 0;
    for (const EntityMapping* mapping : mappingsOf(request)) {
        // Rows already in memory are counted there; unsaved changes are not in the store yet.
        if ((m_role == Role::Main && tableRows(mapping->table).loaded) ||
            hasUnsavedChangesIn(mapping->table))
            return std::nullopt;
        QStringList where;
        ValueList bindings;
        if (mapping->sharedTable) {
            where << QStringLiteral("t.entity = ?");
            bindings << Value(mapping->entity);
        }
        if (!request.predicate.isEmpty()) {
            const auto translated = sqlFilter(*mapping, request.predicate);
            if (!translated)
                return std::nullopt;
            where << QLatin1Char('(') + translated->where + QLatin1Char(')');
            bindings << translated->bindings;
        }
        QString sql = QStringLiteral("SELECT count(*) FROM \"%1\" t").arg(mapping->table);
        if (!where.isEmpty())
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        SqliteStatement statement(m_db, sql);
        bindAll(statement, bindings);
        if (statement.step())
            total += statement.int64(0);
    }
    if (request.limit > 0)
        total = std::min(total, qint64(request.limit));
    return total;
}

std::vector<const EntityMapping*> Context::mappingsOf(const FetchRequest& request) const
{
    if (request.includeSubentities)
        return m_mapping.concrete(request.entityName);
    if (const EntityMapping* m = m_mapping.forEntity(request.entityName))
        return {m};
    return {};
}

FetchResult Context::fetch(const FetchRequest& request)
{
    checkThread();
    mergePendingSaves();
    FetchResult result;
    if (!request.predicate.isValid()) {
        result.error = request.predicate.errorString();
        return result;
    }
    try {
        for (const EntityMapping* mapping : mappingsOf(request)) {
            for (Object* object : candidates(*mapping, request)) {
                if (passes(request.predicate, *mapping, *object))
                    result.objects.push_back(object);
            }
        }
    } catch (const std::exception& error) {
        result.objects.clear();
        result.error = QString::fromStdString(error.what());
        return result;
    }
    if (!request.sortDescriptors.empty()) {
        std::stable_sort(result.objects.begin(), result.objects.end(), [&](Object* a, Object* b) {
            return compareBy(request.sortDescriptors, *a, *b) < 0;
        });
    }
    if (request.limit > 0 && result.objects.size() > size_t(request.limit))
        result.objects.resize(size_t(request.limit));
    return result;
}

std::optional<qint64> Context::count(const FetchRequest& request)
{
    checkThread();
    mergePendingSaves();
    if (!request.predicate.isValid())
        return std::nullopt;
    try {
        if (const auto counted = countInSql(request))
            return counted;
    } catch (const std::exception&) {
        // Counted below by fetching, which reports the failure the same way.
    }
    FetchResult result = fetch(request);
    if (!result.ok())
        return std::nullopt;
    return qint64(result.objects.size());
}

Object* Context::objectWithID(const ObjectId& id)
{
    checkThread();
    return resolve(id);
}

// --- Inserting, deleting, change tracking -----------------------------------------------------

Object* Context::insertNewObject(QStringView entityOrClassName)
{
    checkThread();
    // An entity name picks that entity of a class standing for several; a class name its first.
    const EntityMapping* mapping = m_mapping.forEntity(entityOrClassName.toString());
    if (!mapping) {
        const ClassInfo* info = classes().find(entityOrClassName);
        mapping = info ? m_mapping.forClass(*info) : nullptr;
    }
    if (!mapping)
        return nullptr;
    std::unique_ptr<Object> owned = classes().createObject(mapping->entity);
    if (!owned)
        return nullptr;
    Object* object = owned.get();
    adopt(std::move(owned), *mapping, m_nextTemporary--);
    object->setLifecycle(Object::Inserted);
    m_inserted.add(object);
    indexObject(*object, true);
    m_pending.inserted.push_back(object);
    object->awakeFromInsert();
    if (MatchIndex* matches = matchIndex())
        matches->objectInserted(*object);
    if (recordsUndo())
        record(snapshot(*object, UndoStep::Kind::Insert));
    return object;
}

std::unique_ptr<Object> Context::takeOut(Object& object)
{
    const EntityMapping* mapping = m_mapping.forObject(object);
    TableRows& rows = tableRows(mapping->table);
    auto it = rows.rows.find(object.objectID().row);
    std::unique_ptr<Object> owned = std::move(it->second);
    rows.rows.erase(it);
    return owned;
}

void Context::deleteObject(Object& object)
{
    checkThread();
    if (object.isDeleted() || object.context() != this)
        return;
    // Taken only for an undo step: it reads every long text and list of the object, one query
    // each, which a removal of thousands of items cannot afford for nothing.
    std::optional<UndoStep> before;
    if (recordsUndo())
        before = snapshot(object, UndoStep::Kind::Delete);
    // The delete rules: owned records go with the object, references to it are cleared. Both run
    // through the change funnel; undo restores an owned record by its own deletion's step and a
    // cleared reference by this one's snapshot, so clearing records no step per link: removing
    // every credit of thousands of comics would else record five steps a credit.
    //
    // Without undo, the main context leaves the unread lists of the other side alone: they hold
    // no unsaved members there, and deleted rows are never read into them. Removing the items of
    // a large collection then reads no list of every comic of a series, language or person.
    const bool leavesUnreadLists = !before && m_role == Role::Main;
    m_deleting.push_back(&object);
    const auto rulesRun = qScopeGuard([this] { m_deleting.pop_back(); });
    for (const PropertyInfo* property : object.classInfo().properties()) {
        if (property->kind == PropertyKind::ToMany) {
            const std::vector<Object*> members = object.toMany(*property).items();
            for (Object* member : members) {
                if (property->deleteRule == DeleteRule::Cascade)
                    deleteObject(*member);
                else if (leavesUnreadLists)
                    object.detachDeleted(*property, member);
                else
                    object.removeFromMany(*property, member);
            }
        } else if (property->kind == PropertyKind::ToOne) {
            Object* target = object.toOne(*property);
            if (!target)
                continue;
            if (property->deleteRule == DeleteRule::Cascade)
                deleteObject(*target);
            else if (leavesUnreadLists)
                object.detachDeleted(*property, target);
            else
                object.setToOne(*property, nullptr);
        }
    }
    const bool wasInserted = object.isInserted();
    indexObject(object, false);
    if (MatchIndex* matches = matchIndex())
        matches->objectDeleted(object);
    object.setLifecycle(object.lifecycle() | Object::Deleted);
    m_inserted.remove(&object);
    forgetUpdated(object);
    m_joinChanges.eraseInvolving(&object);
    // A new object whose insert the observers already heard of may be shown somewhere: they
    // hear of its deletion too, as it is freed with the next save. One deleted in the same
    // batch as its insert was never seen.
    const bool insertReported = wasInserted && std::erase(m_pending.inserted, &object) == 0;
    if (!wasInserted || insertReported)
        m_pending.deleted.push_back(object.objectID());
    m_deletedIds.insert(object.objectID());
    m_deleted.push_back(takeOut(object));
    if (before)
        record(std::move(*before));
}

void Context::deleteObjectsForGood(const std::vector<Object*>& objects)
{
    checkThread();
    const QScopedValueRollback forGood(m_deletingForGood, true);
    m_deletedIds.reserve(m_deletedIds.size() + qsizetype(objects.size()));
    for (Object* object : objects)
        deleteObject(*object);
}

void Context::markChanged(Object& object, const PropertyInfo& property)
{
    if (m_hooksAhead && &object != m_hooksAhead->hearing)
        m_hooksAhead->othersChanged = true;
    if (object.isInserted() || object.isDeleted())
        return;
    object.setLifecycle(object.lifecycle() | Object::Updated);
    m_updated.mark(object, property.index, property.kind != PropertyKind::ToMany);
}

void Context::forgetUpdated(Object& object)
{
    // Only an object marked updated is tracked: a removal of thousands of records never changed
    // asks the large table of changed objects nothing.
    if (object.isUpdated())
        m_updated.forget(object);
}

void Context::forgetAllUpdated()
{
    m_updated.clear();
}

bool Context::isChanged(const Object& object, const PropertyInfo& property) const
{
    return m_updated.isChanged(object, property.index);
}

void Context::noteUpdated(Object& object, const QString& key)
{
    if (object.isInserted())
        return; // a new object is reported as inserted
    const auto notedAt = [&](std::size_t at) {
        return at < m_pending.updated.size() && m_pending.updated[at].first == &object;
    };
    std::size_t at = m_lastNoted;
    if (!notedAt(at)) {
        // Later rounds over the same objects (their search texts, edit dates) take them in the
        // order the first round noted them: the next one is most likely noted just after.
        at = m_lastNoted + 1;
        if (!notedAt(at))
            at = m_otherNoted;
        if (!notedAt(at)) {
            // One lookup finds the object's entry or makes its place.
            const qsizetype noted = m_pendingUpdated.size();
            int& place = m_pendingUpdated[&object];
            if (m_pendingUpdated.size() != noted) {
                place = int(m_pending.updated.size());
                m_pending.updated.push_back({&object, {}});
                m_pendingKeys.push_back(NotedKeySets::kEmpty);
            }
            at = std::size_t(place);
        }
        m_otherNoted = std::exchange(m_lastNoted, at);
    }
    int& noted = m_pendingKeys[at];
    const int keys = m_notedKeys.add(noted, object.classInfo(), key);
    if (keys == noted)
        return;
    noted = keys;
    m_pending.updated[at].second = m_notedKeys.keys(keys);
}

bool Context::isBeingDeleted(const Object* object) const
{
    return object && std::find(m_deleting.begin(), m_deleting.end(), object) != m_deleting.end();
}

bool Context::unlinksDeleted(const PropertyInfo& property, const Value& oldValue) const
{
    return !m_deleting.empty() && property.kind == PropertyKind::ToOne &&
           isBeingDeleted(dynamic_cast<const Object*>(oldValue.toObject()));
}

void Context::objectDidChange(Object& object, const PropertyInfo& property, const Value& oldValue)
{
    checkThread();
    if (object.isDeleted())
        return;
    const bool going = isBeingDeleted(&object);
    if (property.isStored() && !going)
        markChanged(object, property);
    if (!going)
        noteUpdated(object, property.name);
    reindexObject(object, property, oldValue);
    if (MatchIndex* matches = matchIndex())
        matches->objectChanged(object, property, oldValue);
    if (property.kind == PropertyKind::Attribute && m_orderKeys.contains(property.name))
        keepMemberOrder(object, &property);
    if (!recordsUndo() || going || unlinksDeleted(property, oldValue))
        return;
    record(undoStepForChange(object, property, oldValue));
}

void Context::objectDidChangeMembers(Object& object, const PropertyInfo& property, Object* member,
                                     bool added)
{
    checkThread();
    if (object.isDeleted() || !member)
        return;
    const bool going = isBeingDeleted(&object);
    if (!going) {
        markChanged(object, property);
        noteUpdated(object, property.name);
    }
    // A list not read yet is put in order as it is read.
    if (added && !property.orderKey.isEmpty() && !object.isFault(property))
        keepOrderOf(object, property);
    if (property.manyToMany) {
        const EntityMapping* mapping = m_mapping.forObject(object);
        const EntityMapping::ToMany* toMany = mapping ? mapping->toMany(property) : nullptr;
        // Both sides report one join row; the side whose column sorts first records it.
        if (toMany && toMany->ownerColumn < toMany->memberColumn)
            m_joinChanges.set({toMany, &object, member}, added);
    }
    if (!recordsUndo() || going || (!added && isBeingDeleted(member)))
        return;
    UndoStep step;
    step.kind = UndoStep::Kind::RelationshipChange;
    step.object = object.objectID();
    step.key = property.name;
    (added ? step.added : step.removed).push_back(member->objectID());
    record(std::move(step));
}

bool Context::hasChanges() const
{
    return !m_inserted.empty() || !m_updated.empty() || !m_deleted.empty() ||
           !m_deletedUnread.empty() ||
           !m_joinChanges.empty();
}

void Context::processPendingChanges()
{
    checkThread();
    if (m_pending.isEmpty()) {
        m_discarded.clear();
        return;
    }
    ChangeSet changes = std::move(m_pending);
    m_pending = ChangeSet();
    m_pendingUpdated.clear();
    m_pendingKeys.clear();
    m_notedKeys.clear();
    m_observers->forEach([&](const ChangeObserver& observer) { observer(changes); });
    // Objects removed by merges live until every observer has heard of their removal.
    m_discarded.clear();
}

ObserverHandle Context::addChangeObserver(ChangeObserver observer)
{
    checkThread();
    return m_observers->add(std::move(observer));
}

qint64 Context::nextUniqueID(const Object& object)
{
    checkThread();
    const EntityMapping* mapping = m_mapping.forObject(object);
    if (!mapping || mapping->uniqueIdColumn.isEmpty())
        throw std::logic_error("the entity is not numbered");
    return m_store.numbering().next(mapping->entity, [&](const QString& entity) {
        qint64 highest =
            Store::readHighWater(m_db, entity, mapping->table, mapping->uniqueIdColumn,
                                 mapping->sharedTable ? QStringLiteral("entity") : QString());
        // Numbers this context gave before the cache knew the entity (set by hand) count too.
        const PropertyInfo* uniqueId = object.classInfo().property(u"UniqueID");
        for (Object* inserted : m_inserted.ofEntity(entity)) {
            if (uniqueId && &inserted->classInfo() == &object.classInfo())
                highest = std::max(highest, inserted->value(*uniqueId).toInt());
        }
        return highest;
    });
}

} // namespace cv::model
