// Saving a context's changes and merging the saves of the store's other contexts.

#include "model/store/Context.h"

#include "model/core/ClassInfo.h"
#include "model/core/MatchIndex.h"
#include "model/core/Object.h"
#include "model/core/SaveHookTexts.h"
#include "model/store/CommitUnderWay.h"
#include "model/store/RowLists.h"
#include "model/store/RowWrites.h"
#include "model/store/SaveSizedCache.h"
#include "model/store/SaveSummary.h"
#include "model/store/SavesUnderWay.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteError.h"
#include "model/store/SqliteStatement.h"
#include "model/store/SqliteTransaction.h"
#include "model/store/Store.h"
#include "model/store/StoreValues.h"

#include <QElapsedTimer>
#include <QObject>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace cv::model
{

namespace
{

// How long a background save waits for the lock while this program's other saves hold it in
// turn; the window's save waits as long.
constexpr std::chrono::milliseconds kOwnSavesWait{30000};

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Deletes the stored rows of `deleted` and lists them in `summary`. One statement per table and
// list of rows, not one per row: each run of a DELETE on a table that others reference opens a
// statement journal and temporary tables for its delete rules, which for a removal of thousands
// of items cost more than deleting the rows themselves. Tables go in the order their first row
// was deleted (owned records before their owner, as deleteObject found them), so an owner's
// delete rules find its records gone already.
// The rows deleted with no object made of them (`unread`) come after the objects': they own
// nothing.
void writeDeletes(SqliteDatabase& db, const SchemaMapping& mapping,
                  const std::vector<std::unique_ptr<Object>>& deleted,
                  const std::vector<ObjectId>& unread, SaveSummary& summary)
{
    std::vector<std::pair<QString, std::vector<qint64>>> byTable;
    QHash<QString, std::size_t> positions;
    const auto add = [&](const QString& table, const ObjectId& id) {
        auto slot = positions.constFind(table);
        if (slot == positions.constEnd()) {
            slot = positions.insert(table, byTable.size());
            byTable.emplace_back(table, std::vector<qint64>());
        }
        byTable[*slot].second.push_back(id.row);
        summary.deleted.push_back(id);
    };
    for (const auto& object : deleted) {
        if (!object->isInserted())
            add(mapping.forObject(*object)->table, object->objectID());
    }
    const EntityMapping* run = nullptr;
    for (const ObjectId& id : unread) {
        if (!run || run->entity != id.entity)
            run = mapping.forEntity(id.entity);
        if (run)
            add(run->table, id);
    }
    for (auto& [table, rows] : byTable) {
        // In row order the table's pages are visited once each; the list names each row once.
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        StatementUse statement =
            db.cached(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT value FROM json_each(?))")
                          .arg(quoted(table)));
        rowlists::inChunks(rows, [&](std::span<const qint64> chunk) {
            statement->reset();
            statement->bind(1, rowlists::rowList(chunk)).run();
        });
    }
}

// One pending change of a link row of a many-to-many relationship.
struct JoinRow {
    const EntityMapping::ToMany* toMany;
    bool added;
    qint64 owner;
    qint64 member;
};

// The link rows of one relationship, all added or all removed, that share one side: one
// statement for a list of the other side's rows, as an edit of many items links each to the
// same value. Each pair is pending once, so the changes may be written in any order.
struct JoinRun {
    const EntityMapping::ToMany* toMany;
    bool added;
    bool ownerShared;
    qint64 shared;
    std::vector<qint64> others;
};

QString joinRunSql(const JoinRun& run)
{
    const EntityMapping::ToMany& t = *run.toMany;
    const QString& sharedColumn = run.ownerShared ? t.ownerColumn : t.memberColumn;
    const QString& listedColumn = run.ownerShared ? t.memberColumn : t.ownerColumn;
    if (!run.added)
        return QStringLiteral(
                   "DELETE FROM %1 WHERE %2 = ? AND %3 IN (SELECT value FROM json_each(?))")
            .arg(quoted(t.joinTable), quoted(sharedColumn), quoted(listedColumn));
    return QStringLiteral("INSERT OR IGNORE INTO %1 (%2, %3) SELECT %4 FROM json_each(?)")
        .arg(quoted(t.joinTable), quoted(t.ownerColumn), quoted(t.memberColumn),
             run.ownerShared ? QStringLiteral("?, value") : QStringLiteral("value, ?"));
}

// Runs on the shared owner where several rows have one, else on the shared member.
std::vector<JoinRun> joinRuns(const std::vector<JoinRow>& rows)
{
    using Side = std::tuple<const EntityMapping::ToMany*, bool, bool, qint64>;
    // The owners' sides in one sorted list, not a node each: an edit of 100,000 items links as
    // many owners once each.
    std::vector<Side> owners;
    owners.reserve(rows.size());
    for (const JoinRow& row : rows)
        owners.emplace_back(row.toMany, row.added, true, row.owner);
    std::sort(owners.begin(), owners.end());
    const auto sharedOwner = [&](const JoinRow& row) {
        const auto [first, last] = std::equal_range(owners.begin(), owners.end(),
                                                    Side{row.toMany, row.added, true, row.owner});
        return last - first > 1;
    };
    std::vector<JoinRun> runs;
    std::map<Side, std::size_t> positions;
    for (const JoinRow& row : rows) {
        const bool byOwner = sharedOwner(row);
        const Side side{row.toMany, row.added, byOwner, byOwner ? row.owner : row.member};
        auto [slot, fresh] = positions.try_emplace(side, runs.size());
        if (fresh)
            runs.push_back({row.toMany, row.added, byOwner, std::get<3>(side), {}});
        runs[slot->second].others.push_back(byOwner ? row.member : row.owner);
    }
    return runs;
}

void writeJoinRows(SqliteDatabase& db, const std::vector<JoinRow>& rows)
{
    for (JoinRun& run : joinRuns(rows)) {
        const EntityMapping::ToMany& t = *run.toMany;
        if (run.others.size() == 1) {
            const qint64 owner = run.ownerShared ? run.shared : run.others.front();
            const qint64 member = run.ownerShared ? run.others.front() : run.shared;
            const QString sql =
                run.added ? QStringLiteral("INSERT OR IGNORE INTO %1 (%2, %3) VALUES (?, ?)")
                          : QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?");
            db.cached(sql.arg(quoted(t.joinTable), quoted(t.ownerColumn), quoted(t.memberColumn)))
                ->bind(1, owner)
                .bind(2, member)
                .run();
            continue;
        }
        // In row order the join table's index pages are visited once each.
        std::sort(run.others.begin(), run.others.end());
        StatementUse statement = db.cached(joinRunSql(run));
        rowlists::inChunks(run.others, [&](std::span<const qint64> chunk) {
            statement->reset();
            statement->bind(1, run.shared).bind(2, rowlists::rowList(chunk)).run();
        });
    }
}

} // namespace

qint64 Context::rowOf(const Object& object) const
{
    if (!object.objectID().isTemporary())
        return object.objectID().row;
    return m_assigned ? m_assigned->value(&object, 0) : 0;
}

const QString& Context::insertText(const EntityMapping& mapping)
{
    // Built once per entity: a long import writes thousands of rows of each.
    const auto known = m_writeTexts.constFind(&mapping);
    if (known != m_writeTexts.constEnd())
        return *known;
    QStringList columns;
    if (mapping.sharedTable)
        columns << QStringLiteral("entity");
    for (const auto* list : {&mapping.attributes, &mapping.lazyAttributes}) {
        for (const auto& a : *list)
            columns << quoted(a.column);
    }
    for (const auto& t : mapping.toOnes)
        columns << quoted(t.column);
    return *m_writeTexts.insert(
        &mapping,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(mapping.table), columns.join(QStringLiteral(", ")),
                 QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
}

const QString& Context::foreignKeyText(const EntityMapping& mapping,
                                       const EntityMapping::ToOne& toOne)
{
    const auto known = m_writeTexts.constFind(&toOne);
    if (known != m_writeTexts.constEnd())
        return *known;
    return *m_writeTexts.insert(&toOne, QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?")
                                            .arg(quoted(mapping.table), quoted(toOne.column)));
}

void Context::writeInsert(Object& object, QHash<const Object*, qint64>& assigned,
                          std::vector<DeferredKey>& deferred)
{
    const EntityMapping& mapping = *m_mapping.forObject(object);
    StatementUse insert = m_db.cached(insertText(mapping));
    int index = 1;
    if (mapping.sharedTable)
        insert->bind(index++, mapping.entity);
    for (const auto* list : {&mapping.attributes, &mapping.lazyAttributes}) {
        for (const auto& a : *list)
            bindValue(*insert, index++, object.value(*a.property), a.property->storage);
    }
    // A reference to an object of this save that has no row yet is written once it has one;
    // every other goes with the insert, so that only those few cost an update of their own.
    for (const auto& t : mapping.toOnes) {
        const Object* target = object.toOne(*t.property);
        const qint64 row = target ? rowOf(*target) : 0;
        if (row > 0) {
            insert->bind(index++, row);
        } else {
            insert->bindNull(index++);
            if (target)
                deferred.push_back({&object, &t});
        }
    }
    insert->run();
    assigned.insert(&object, m_db.lastInsertRowId());
}

void Context::writeInserts(const std::vector<Object*>& objects,
                           QHash<const Object*, qint64>& assigned)
{
    std::vector<DeferredKey> deferred;
    for (Object* object : objects)
        writeInsert(*object, assigned, deferred);
    for (const DeferredKey& key : deferred)
        writeForeignKey(key);
}

void Context::writeForeignKey(const DeferredKey& key)
{
    const EntityMapping& mapping = *m_mapping.forObject(*key.object);
    const Object* target = key.object->toOne(*key.toOne->property);
    const qint64 row = target ? rowOf(*target) : 0;
    if (row <= 0)
        return; // a target neither stored nor written by this save: the key stays empty
    StatementUse update = m_db.cached(foreignKeyText(mapping, *key.toOne));
    update->bind(1, row).bind(2, rowOf(*key.object)).run();
}

const Context::UpdateText& Context::updateText(const EntityMapping& mapping, const Object& object,
                                               std::span<const std::uint64_t> changed)
{
    // Trailing empty words say nothing: objects changed alike share one text.
    size_t words = changed.size();
    while (words > 0 && changed[words - 1] == 0)
        --words;
    // Found by the bits in place: a copy of them as the key took a heap block for each object.
    const std::span<const std::uint64_t> bits = changed.first(words);
    const auto known = m_updateTexts.find(UpdateTextLookup{&mapping, &object.classInfo(), bits});
    if (known != m_updateTexts.end())
        return known->second;
    UpdateTextKey key{&mapping, &object.classInfo(),
                      std::vector<std::uint64_t>(bits.begin(), bits.end())};
    UpdateText text;
    QStringList assignments;
    for (const PropertyInfo* property : object.classInfo().properties()) {
        const size_t word = size_t(property->index / 64);
        if (word >= words || !((changed[word] >> (property->index % 64)) & 1u))
            continue;
        text.keys << property->name;
        const auto* a = mapping.attribute(*property);
        const auto* t = a ? nullptr : mapping.toOne(*property);
        if (a || t) {
            text.columns << (a ? a->column : t->column);
            assignments << quoted(text.columns.back()) + QStringLiteral(" = ?");
            text.bound.emplace_back(property, t != nullptr);
        }
    }
    // Only to-many members changed: their own rows or the join rows say it.
    if (!assignments.isEmpty()) {
        text.table = mapping.table;
        const QString update =
            QStringLiteral("UPDATE %1 SET %2 WHERE ")
                .arg(quoted(mapping.table), assignments.join(QStringLiteral(", ")));
        text.sql = update + QStringLiteral("id = ?");
        text.sqlForRows = update + QStringLiteral("id IN (SELECT value FROM json_each(?))");
        QStringList fromValues;
        for (qsizetype i = 0; i < text.columns.size(); ++i)
            fromValues << QStringLiteral("%1 = v.column%2").arg(quoted(text.columns[i])).arg(i + 2);
        text.sqlFromValues = QStringLiteral("UPDATE %1 SET %2 FROM (VALUES ")
                                 .arg(quoted(mapping.table), fromValues.join(QStringLiteral(", ")));
        text.sqlFromValuesEnd =
            QStringLiteral(") AS v WHERE %1.id = v.column1").arg(quoted(mapping.table));
    }
    return m_updateTexts.emplace(std::move(key), std::move(text)).first->second;
}

void Context::keepAssignments(KeptValues& values, const UpdateText& text,
                              const Object& object) const
{
    for (const auto& [property, isReference] : text.bound) {
        if (!isReference) {
            const PropertyAccessor* accessor = property->accessor;
            if (const QString* held = accessor ? accessor->text(object) : nullptr)
                values.addText(*held, property->storage);
            else
                values.add(object.value(*property), property->storage);
        } else if (const Object* target = object.toOne(*property)) {
            values.add(rowOf(*target));
        } else {
            values.addNull();
        }
    }
}

namespace
{

// Values that bind alike: of one type and equal, a double to the bit (0.0 and -0.0 differ).
bool bindAlike(const Value& a, const Value& b)
{
    if (a.type() != b.type() || !(a == b))
        return false;
    return a.type() != Value::Type::Double ||
           std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
}

} // namespace

bool Context::assignSame(const UpdateText& text, const Object& a, const Object& b) const
{
    return std::all_of(text.bound.begin(), text.bound.end(), [&](const auto& assignment) {
        const auto& [property, isReference] = assignment;
        if (!isReference)
            return bindAlike(a.value(*property), b.value(*property));
        const Object* first = a.toOne(*property);
        const Object* second = b.toOne(*property);
        return first == second || (first && second && rowOf(*first) == rowOf(*second));
    });
}

void Context::writeUpdates(std::span<Object* const> updated, SaveSummary& summary,
                           RowWriteSink& sink)
{
    // Objects side by side in row order mostly changed alike: the text of the one before is
    // taken again when its class and changed bits are the same, without a key made and looked
    // up for each object.
    std::vector<const UpdateText*> texts;
    texts.reserve(updated.size());
    const Object* previous = nullptr;
    std::span<const std::uint64_t> previousChanged;
    for (Object* object : updated) {
        const std::span<const std::uint64_t> changed = m_updated.changed(*object);
        if (previous && &previous->classInfo() == &object->classInfo() &&
            previous->objectID().entity == object->objectID().entity &&
            std::equal(changed.begin(), changed.end(), previousChanged.begin(),
                       previousChanged.end())) {
            texts.push_back(texts.back());
        } else {
            texts.push_back(&updateText(*m_mapping.forObject(*object), *object, changed));
        }
        previous = object;
        previousChanged = changed;
    }
    // An edit of many items sets the same value on each: one statement for a run of them spares
    // SQLite a statement's start, end and allocations per row. A run follows the rows' order.
    // Rows whose values are their own (each item's search text) gather into lists that one
    // statement writes: a statement per row cost as much again as the rows' own writing.
    // A text that assigns a value each object's save builds for it alone (its search text) makes
    // no runs: comparing neighbours for one copied both texts of every object.
    const auto ownValuesOnly = [](const UpdateText& text) {
        return std::any_of(text.bound.begin(), text.bound.end(),
                           [](const auto& assignment) { return assignment.first->rebuiltBySave; });
    };
    // A list for each set of columns the rows assign, open side by side: items changed in two
    // ways in turn (a credit taken off most comics rebuilds their texts, and a comic here and
    // there keeps its text) would otherwise end each other's lists after a few rows. Objects
    // whose lists changed apart have texts of their own that assign the same columns: they
    // share a list all the same.
    struct OwnList {
        const UpdateText* text;
        std::vector<Object*> objects;
    };
    std::vector<OwnList> lists;
    const auto listFor = [&lists](const UpdateText& text) -> OwnList& {
        for (OwnList& list : lists) {
            if (list.text == &text ||
                (list.text->bound == text.bound && list.text->table == text.table))
                return list;
        }
        return lists.emplace_back(OwnList{&text, {}});
    };
    for (std::size_t first = 0; first < updated.size();) {
        const Object& lead = *updated[first];
        const UpdateText& text = *texts[first];
        std::size_t end = first + 1;
        const bool runs = !text.sql.isEmpty() && !ownValuesOnly(text);
        while (end < updated.size() && end - first < rowlists::kRowsPerQuery && runs &&
               texts[end] == &text && assignSame(text, lead, *updated[end]))
            ++end;
        if (!text.keys.isEmpty()) {
            for (std::size_t i = first; i < end; ++i)
                summary.updated.push_back({updated[i]->objectID(), text.keys});
        }
        const std::span<Object* const> run(updated.data() + first, end - first);
        if (text.sql.isEmpty()) {
            // nothing of the row itself changed
        } else if (run.size() > 1) {
            writeSameValues(text, run, sink);
        } else {
            OwnList& list = listFor(text);
            list.objects.push_back(run.front());
            if (list.objects.size() == ownValueRowsPerQuery(*list.text)) {
                writeOwnValues(*list.text, list.objects, sink);
                list.objects.clear();
            }
        }
        first = end;
    }
    for (const OwnList& list : lists) {
        if (!list.objects.empty())
            writeOwnValues(*list.text, list.objects, sink);
    }
}

void Context::writeSameValues(const UpdateText& text, std::span<Object* const> objects,
                              RowWriteSink& sink)
{
    RowWrite write = sink.take();
    write.sql = text.sqlForRows;
    keepAssignments(write.parameters, text, *objects.front());
    std::vector<qint64> rows;
    rows.reserve(objects.size());
    for (const Object* object : objects)
        rows.push_back(object->objectID().row);
    write.parameters.addText(rowlists::rowList(rows), StorageType::Text);
    sink.send(std::move(write));
}

std::size_t Context::ownValueRowsPerQuery(const UpdateText& text) const
{
    const auto parameters = std::size_t(m_db.mostParameters());
    return std::clamp(std::bit_floor(parameters / std::size_t(text.bound.size() + 1)),
                      std::size_t(1), rowlists::kValueRowsPerQuery);
}

void Context::writeOwnValues(const UpdateText& text, std::span<Object* const> objects,
                             RowWriteSink& sink)
{
    RowWrite write = sink.take();
    if (objects.size() == 1) {
        write.sql = text.sql;
        keepAssignments(write.parameters, text, *objects.front());
        write.parameters.add(objects.front()->objectID().row);
        sink.send(std::move(write));
        return;
    }
    // Each row's id and values, read once: the index's note and the row write bind the same
    // bytes, each text converted to UTF-8 once for both, into one buffer rather than a block of
    // its own per text and statement.
    write.perRow = text.bound.size() + 1;
    write.parameters.reserve(objects.size() * write.perRow);
    write.rows.reserve(objects.size());
    for (const Object* object : objects) {
        const qint64 row = object->objectID().row;
        write.rows.push_back(row);
        write.parameters.add(row);
        keepAssignments(write.parameters, text, *object);
    }
    write.table = text.table;
    write.columns = text.columns;
    // The list's rows past the last object stay NULL: they match no row.
    const std::size_t listed = rowlists::valueRowsFor(objects.size());
    write.sql =
        text.sqlFromValues + rowlists::valueRows(listed, write.perRow) + text.sqlFromValuesEnd;
    sink.send(std::move(write));
}

void Context::writeJoins(SaveSummary& summary)
{
    std::vector<JoinRow> rows;
    m_joinChanges.forEach([&](const JoinKey& key, bool added) {
        if (key.owner->isDeleted() || key.member->isDeleted())
            return; // the row goes with the deleted object
        const qint64 ownerRow = rowOf(*key.owner);
        const qint64 memberRow = rowOf(*key.member);
        rows.push_back({key.join, added, ownerRow, memberRow});
        summary.joinChanges.push_back(
            {key.join->joinTable, ObjectId{key.owner->objectID().entity, ownerRow},
             key.join->property->name, ObjectId{key.member->objectID().entity, memberRow}, added});
    });
    writeJoinRows(m_db, rows);
}

bool Context::save(QString* error)
{
    SaveError failure;
    const bool saved = save(&failure);
    if (!saved && error)
        *error = failure.message;
    return saved;
}

// The objects' willSave hooks run: their changes are no undo steps of their own, the texts they
// build share one store, and the long texts they read come for all the objects at once.
class Context::SaveHooksScope
{
public:
    SaveHooksScope(Context& context, const std::vector<Object*>& objects)
        : m_context(context)
    {
        m_context.m_runningSaveHooks = true;
        m_context.setSaveHookTexts(&m_texts);
        // The hooks of changed items may read their long texts (a search text is built from
        // them): once one reads a text, that text is read in one query for them all, not one per
        // item. Items whose hooks build nothing (their values' names alone changed, say) read
        // none. Only stored objects have long texts to read; they stay alive through the save
        // even when a hook deletes one.
        m_context.m_longTextsOnFirstRead.clear();
        m_context.m_longTextsRead.clear();
        for (Object* object : objects) {
            if (!object->objectID().isTemporary())
                m_context.m_longTextsOnFirstRead.push_back(object);
        }
    }
    ~SaveHooksScope()
    {
        m_context.m_runningSaveHooks = false;
        m_context.m_longTextsOnFirstRead.clear();
        m_context.m_longTextsRead.clear();
        m_context.setSaveHookTexts(nullptr);
    }
    SaveHooksScope(const SaveHooksScope&) = delete;
    SaveHooksScope& operator=(const SaveHooksScope&) = delete;

private:
    Context& m_context;
    SaveHookTexts m_texts;
};

void Context::runWillSave()
{
    std::vector<Object*> first = m_inserted.items();
    first.insert(first.end(), m_updated.objects().begin(), m_updated.objects().end());
    const SaveHooksScope hooks(*this, first);
    for (Object* object : first) {
        if (!object->isDeleted())
            object->willSave();
    }
    if (m_inserted.size() + m_updated.size() == first.size())
        return; // the usual case: the hooks changed nothing beyond their own objects
    std::unordered_set<Object*> heard(first.begin(), first.end());
    hearWillSaveOfOthers(heard);
}

void Context::hearWillSaveOfOthers(std::unordered_set<Object*>& heard)
{
    for (int round = 0; round < 16; ++round) {
        std::vector<Object*> pending;
        for (Object* object : m_inserted)
            if (!heard.count(object))
                pending.push_back(object);
        for (Object* object : m_updated.objects())
            if (!heard.count(object))
                pending.push_back(object);
        if (pending.empty())
            return;
        for (Object* object : pending) {
            heard.insert(object);
            if (!object->isDeleted())
                object->willSave();
        }
    }
}

bool Context::writesAhead() const
{
    // The window's saves of many items (an edit of every comic): below some thousands the
    // thread's start and the batches' turns would cost more than they spare.
    constexpr std::size_t kUpdatesWrittenAhead = 2048;
    return m_role == Role::Main && m_updated.size() >= kUpdatesWrittenAhead;
}

bool Context::runWillSaveWritingAhead(std::unique_ptr<SqliteTransaction>& transaction,
                                      QHash<const Object*, qint64>& assigned, SaveSummary& summary)
{
    // Rows are written in batches of this many objects: few enough that the first batch's rows
    // go to SQLite soon, enough that each batch fills several statements.
    constexpr std::size_t kObjectsPerBatch = 1024;
    const std::vector<Object*> created = m_inserted.items();
    const std::vector<Object*> ordered = updatedInRowOrder();
    std::vector<Object*> everyone = created;
    everyone.insert(everyone.end(), ordered.begin(), ordered.end());
    const SaveHooksScope hooks(*this, everyone);
    m_hooksAhead.emplace();
    const auto done = qScopeGuard([this] { m_hooksAhead.reset(); });
    const auto hear = [this](Object* object) {
        m_hooksAhead->hearing = object;
        if (!object->isDeleted())
            object->willSave();
    };
    // A hook that changed another object than its own (one written already, perhaps), or made
    // or deleted one, leaves the rest to the usual way.
    const std::size_t inserted = m_inserted.size();
    const std::size_t deleted = m_deleted.size() + m_deletedUnread.size();
    const auto alone = [&] {
        return !m_hooksAhead->othersChanged && m_inserted.size() == inserted &&
               m_deleted.size() + m_deletedUnread.size() == deleted;
    };
    // The new objects first, as any save has them: the changed ones may refer to them.
    for (Object* object : created)
        hear(object);
    std::size_t heard = 0;
    bool written = alone();
    if (written) {
        writeInserts(created, assigned);
        WriteAhead ahead(m_db, m_store);
        while (written && heard < ordered.size()) {
            const std::size_t first = heard;
            heard = std::min(ordered.size(), first + kObjectsPerBatch);
            std::for_each(ordered.begin() + qsizetype(first), ordered.begin() + qsizetype(heard),
                          hear);
            written = alone();
            if (written)
                writeUpdates(std::span(ordered).subspan(first, heard - first), summary, ahead);
        }
        ahead.finish();
    }
    m_hooksAhead.reset();
    if (written)
        return true;
    // What was written is given up; once every hook has run, the save is written as any other.
    transaction.reset();
    assigned.clear();
    summary.updated.clear();
    std::for_each(ordered.begin() + qsizetype(heard), ordered.end(), [](Object* object) {
        if (!object->isDeleted())
            object->willSave();
    });
    std::unordered_set<Object*> heardAll(everyone.begin(), everyone.end());
    hearWillSaveOfOthers(heardAll);
    return false;
}

namespace
{

// "Story 12" or "Story (new)": how a refused object is named to the user.
QString describeObject(const Object& object)
{
    const PropertyInfo* number = object.classInfo().property(u"UniqueID");
    const qint64 id = number ? object.value(*number).toInt() : 0;
    if (id > 0)
        return QStringLiteral("%1 %2").arg(object.entityName()).arg(id);
    return object.objectID().isTemporary()
               ? QStringLiteral("%1 (new)").arg(object.entityName())
               : QStringLiteral("%1 (row %2)").arg(object.entityName()).arg(object.objectID().row);
}

// The required properties of each class met, found once a validation: a save of every comic
// would otherwise walk each comic's hundred properties for the few required.
class RequiredProperties
{
public:
    const std::vector<const PropertyInfo*>& of(const ClassInfo& info)
    {
        if (&info == m_lastClass)
            return *m_last;
        auto [found, added] = m_byClass.try_emplace(&info);
        if (added) {
            for (const PropertyInfo* property : info.properties())
                if (property->required)
                    found->second.push_back(property);
        }
        m_lastClass = &info;
        m_last = &found->second;
        return found->second;
    }

private:
    std::unordered_map<const ClassInfo*, std::vector<const PropertyInfo*>> m_byClass;
    const ClassInfo* m_lastClass = nullptr;
    const std::vector<const PropertyInfo*>* m_last = nullptr;
};

std::optional<SaveError> checkObject(const Object& object, RequiredProperties& required)
{
    for (const PropertyInfo* property : required.of(object.classInfo())) {
        const bool missing = property->kind == PropertyKind::ToOne
                                 ? object.toOne(*property) == nullptr
                                 : object.value(*property).isNil();
        if (missing)
            return SaveError{
                SaveError::Kind::Validation, object.objectID(), property->name,
                QStringLiteral("%1: %2 is required.").arg(describeObject(object), property->name)};
    }
    if (std::optional<ValidationFailure> own = object.validateForSave())
        return SaveError{SaveError::Kind::Validation, object.objectID(), own->key,
                         QStringLiteral("%1: %2").arg(describeObject(object), own->message)};
    return std::nullopt;
}

} // namespace

std::optional<SaveError> Context::validate()
{
    RequiredProperties required;
    for (Object* object : m_inserted) {
        if (auto refused = checkObject(*object, required))
            return refused;
    }
    for (Object* object : m_updated.objects()) {
        if (auto refused = checkObject(*object, required))
            return refused;
    }
    return std::nullopt;
}

bool Context::save(SaveError* error)
{
    return saveChanges(error, false);
}

bool Context::saveChanges(SaveError* error, bool behind)
{
    checkThread();
    // A commit left running ends before anything else is written, and a failed one refuses
    // every save after it: this context's objects no longer match the store.
    if (!confirmSaved(error))
        return false;
    mergePendingSaves();
    processPendingChanges();
    if (!hasChanges()) {
        if (MatchIndex* matches = matchIndex())
            matches->nothingUnsaved();
        return true;
    }
    // Announced before the hooks, which take long for many objects: a step of the store's
    // worker that is under way ends meanwhile, and no new one starts before the commit.
    auto underWay = std::make_unique<SavesUnderWay::Scope>(m_store);
    // A store whose pages are still being checked is not written before the check passed. Asked
    // before the hooks read: a session's first save marks the journal through a connection of
    // its own, and that commit empties this connection's cache, so marked between the hooks and
    // the write it made the write read every row the hooks had just read again.
    if (!confirmWritable(error))
        return false;
    // The window's saves: those of every comic in a large collection outgrow the cache. Set
    // before the hooks, whose reads of the changed rows the write then finds in the cache.
    std::optional<SaveSizedCache> sizedCache;
    if (m_role == Role::Main)
        sizedCache.emplace(m_db);
    auto summary = std::make_shared<SaveSummary>();
    summary->origin = this;
    QHash<const Object*, qint64> assigned;
    const auto storeFailure = [error](const std::exception& failure) {
        if (error)
            *error =
                SaveError{SaveError::Kind::Store, {}, {}, QString::fromStdString(failure.what())};
        return false;
    };
    // The write needs its own transaction; the reads after it see what it wrote. Declared
    // first, the read transaction starts again after a failed write has rolled back.
    bool readsClosed = false;
    const auto readAgain = qScopeGuard([this, &readsClosed] {
        if (readsClosed)
            openReadTransaction();
    });
    const auto closeReads = [this, &readsClosed] {
        if (!std::exchange(readsClosed, true))
            closeReadTransaction();
    };
    std::unique_ptr<SqliteTransaction> transaction;
    // Whether the save's rows were written while the hooks ran.
    bool writtenAhead = false;
    const auto forgetAssigned = qScopeGuard([this] { m_assigned = nullptr; });
    if (writesAhead()) {
        closeReads();
        m_assigned = &assigned;
        try {
            transaction = beginWriting();
            writtenAhead = runWillSaveWritingAhead(transaction, assigned, *summary);
        } catch (const std::exception& failure) {
            return storeFailure(failure);
        }
        m_assigned = nullptr;
    } else {
        runWillSave();
    }
    if (std::optional<SaveError> refused = validate()) {
        if (error)
            *error = std::move(*refused);
        return false;
    }
    readUnreadTextsOfDeleted();
    closeReads();
    m_assigned = &assigned;
    try {
        if (!transaction)
            transaction = beginWriting();
        if (!writtenAhead) {
            writeInserts(m_inserted.items(), assigned);
            WriteHere here(m_db, m_store);
            writeUpdates(updatedInRowOrder(), *summary, here);
        }
        writeJoins(*summary);
        writeDeletes(m_db, m_mapping, m_deleted, m_deletedUnread, *summary);
        m_store.writeHighWater(m_db);
        if (!behind) {
            m_store.finishSave(m_db);
            transaction->commit();
            m_store.foldJournalAfterCommit();
        }
    } catch (const std::exception& failure) {
        return storeFailure(failure);
    }
    m_assigned = nullptr;
    for (Object* object : m_inserted)
        summary->inserted.push_back(ObjectId{object->objectID().entity, assigned.value(object)});
    std::vector<Object*> written = m_inserted.items();
    written.insert(written.end(), m_updated.objects().begin(), m_updated.objects().end());
    // Kept alive past finishSave, which forgets them, until their hook has run.
    std::vector<std::unique_ptr<Object>> deleted = std::move(m_deleted);
    m_deleted.clear();
    if (behind) {
        auto commit = std::make_unique<CommitUnderWay>();
        commit->transaction = std::move(transaction);
        commit->underWay = std::move(underWay);
        commit->deleted = std::move(deleted);
        commitBehind(std::move(commit), std::move(summary));
    }
    finishSave(assigned);
    // Before the hooks below, which may change objects again.
    if (MatchIndex* matches = matchIndex())
        matches->nothingUnsaved();
    if (!behind)
        m_store.publish(summary, this);
    for (Object* object : written)
        object->didSave();
    // Behind, they hear it once the commit is confirmed.
    if (!behind) {
        for (const auto& object : deleted)
            object->didCommitDeletion();
    }
    // The long texts the save wrote (search texts rebuilt for every changed item above all) are in
    // the store now: read again when next wanted, not held by each saved object.
    releaseLongTexts(written);
    return true;
}

std::vector<Object*> Context::updatedInRowOrder() const
{
    // In the order of their rows: thousands of changed items written at random places cost
    // SQLite a walk from the root of the table (and of the index notes its triggers write) for
    // each one. Entity by entity, each object's row read once: compared in place, every step of
    // the sort read two objects scattered in memory and copied their ids.
    QStringList entities(m_updated.entities().begin(), m_updated.entities().end());
    entities.sort();
    std::vector<Object*> ordered;
    ordered.reserve(m_updated.size());
    std::vector<std::pair<qint64, Object*>> rows;
    for (const QString& entity : entities) {
        const std::vector<Object*>& objects = m_updated.ofEntity(entity, false);
        rows.clear();
        rows.reserve(objects.size());
        for (Object* object : objects)
            rows.emplace_back(object->objectID().row, object);
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [row, object] : rows)
            ordered.push_back(object);
    }
    return ordered;
}

bool Context::confirmWritable(SaveError* error)
{
    try {
        m_store.confirmWritable();
        return true;
    } catch (const std::exception& failure) {
        if (error)
            *error =
                SaveError{SaveError::Kind::Store, {}, {}, QString::fromStdString(failure.what())};
        return false;
    }
}

std::unique_ptr<SqliteTransaction> Context::beginWriting()
{
    // SQLite's busy wait is no queue: it sleeps and tries again, and the other saves of this
    // program (the window's, an import's batches, a sync's) can take the lock between its tries
    // until the busy timeout has passed, though each of them lets go within moments. A background
    // save therefore waits its turn for as long as such saves go on, as the window's own save
    // does; a lock that another program holds is waited for no longer than before.
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            return std::make_unique<SqliteTransaction>(m_db);
        } catch (const SqliteError& failure) {
            const bool ownWriterAhead =
                SavesUnderWay::any(m_store, 1) || m_store.upkeepStepUnderWay();
            if (m_role != Role::Background || failure.primaryCode() != SQLITE_BUSY ||
                !ownWriterAhead || std::chrono::milliseconds(waited.elapsed()) >= kOwnSavesWait)
                throw;
        }
    }
}

void Context::finishSave(const QHash<const Object*, qint64>& assigned)
{
    for (Object* object : m_inserted) {
        const ObjectId old = object->objectID();
        const ObjectId now{old.entity, assigned.value(object)};
        std::unique_ptr<Object> owned = takeOut(*object);
        object->setObjectID(now);
        tableRows(m_mapping.forObject(*object)->table).rows[now.row] = std::move(owned);
        m_remap.insert(old, now);
        object->setLifecycle(Object::None);
    }
    for (Object* object : m_updated.objects())
        object->setLifecycle(Object::None);
    m_inserted.clear();
    forgetAllUpdated();
    m_joinChanges.clear();
    // Saved deletions are final; undo now restores them as new objects.
    m_deleted.clear();
    m_deletedUnread.clear();
    m_deletedIds.clear();
    forgetLookupIndexes(); // rows of the saved inserts changed
}

} // namespace cv::model
