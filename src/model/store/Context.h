#pragma once

#include "model/core/ObjectArena.h"
#include "model/core/ObjectContext.h"
#include "model/core/ObserverHandle.h"
#include "model/core/UndoSink.h"
#include "model/store/InsertedObjects.h"
#include "model/store/MergeReceiver.h"
#include "model/store/NotedKeySets.h"
#include "model/store/PendingJoins.h"
#include "model/store/ReleasedTexts.h"
#include "model/store/SaveError.h"
#include "model/store/SaveSummary.h"
#include "model/store/SchemaMapping.h"
#include "model/store/Store.h"
#include "model/store/UpdatedObjects.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QObject;
class QThread;

namespace cv::model
{

class KeptValues;
class RowWriteSink;
class SharedTexts;
class SqliteDatabase;
class SqliteStatement;
class SqliteTransaction;

// What changed in a context since the last notification, coalesced: views refresh once per batch.
struct ChangeSet {
    std::vector<Object*> inserted;
    std::vector<std::pair<Object*, QSet<QString>>> updated; // object and its changed keys
    std::vector<ObjectId> deleted;

    bool isEmpty() const { return inserted.empty() && updated.empty() && deleted.empty(); }
};

// The objects of one thread in one store: identity map, change tracking, fetching, saving and
// merging the saves of the store's other contexts. Never shared: every entry point checks that
// it runs on the thread that made the context.
//
// The main context loads whole tables on first touch (the document asks for items, pick lists
// and persons at open) and records undo steps; background contexts (import, export, sync) load
// rows on demand and record nothing.
class Context final : public ObjectContext, public UndoReplayer, private StoreObserver
{
public:
    enum class Role { Main, Background };
    using ChangeObserver = std::function<void(const ChangeSet&)>;

    // Keeps a background context's reads in one read transaction while it lives: a run of
    // fetches and faults takes the store's locks once instead of once per statement. A save
    // ends the transaction before it writes and starts another after; merging another context's
    // save starts another, so the merged rows are read as saved. Hold one for a turn of work
    // only, never across a wait for another thread. Does nothing in the main context, whose
    // connection also serves the document's own writes.
    class ReadScope
    {
    public:
        explicit ReadScope(Context& context);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        Context& m_context;
    };

    // While one lives, a list first read on the main context is read for its own owner only.
    // Elsewhere the main context reads a list for every owner of the table at once, as a walk
    // over many owners wants; a reader of one object (the details of the selected comic) holds
    // one, or it would read every comic's credits and characters to show one comic's.
    class OwnListsOnly
    {
    public:
        explicit OwnListsOnly(Context& context);
        ~OwnListsOnly();
        OwnListsOnly(const OwnListsOnly&) = delete;
        OwnListsOnly& operator=(const OwnListsOnly&) = delete;

    private:
        Context& m_context;
    };

    Context(Store& store, const SchemaMapping& mapping, Role role, UndoSink* undo = nullptr);
    ~Context() override;
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    Role role() const { return m_role; }
    Store& store() const { return m_store; }
    const SchemaMapping& mapping() const { return m_mapping; }

    // --- ObjectContext ------------------------------------------------------------------------
    const ClassRegistry& classes() const override;
    void objectDidChange(Object& object, const PropertyInfo& property,
                         const Value& oldValue) override;
    void objectDidSetPrimitive(Object& object, const PropertyInfo& property,
                               const Value& oldValue) override;
    void objectDidChangeMembers(Object& object, const PropertyInfo& property, Object* member,
                                bool added) override;
    void fulfillFault(Object& object, const PropertyInfo& property) override;
    // A background context reads lists on demand and keeps the members added before.
    bool addsToUnloadedLists() const override { return m_role == Role::Background; }
    Object* insertNewObject(QStringView entityOrClassName) override;
    void deleteObject(Object& object) override;
    // As deleteObject, but none of them is snapshot for undo and, as with undo off, the unread
    // lists of the other side stay unread. Clearing every credit of many comics would else take
    // a snapshot and an undo command of each credit, all thrown away at the end of the edit.
    void deleteObjectsForGood(const std::vector<Object*>& objects) override;
    // The main context deletes the stored members of owners' unread lists by their rows alone,
    // when the members' rows hold every link they have and nothing is owned by them: clearing
    // every credit of many comics would else read and make each credit only to delete it. The
    // members already in memory are deleted as deleteObjectsForGood does.
    void deleteAllMembersForGood(const std::vector<Object*>& owners,
                                 const PropertyInfo& toMany) override;
    FetchResult fetch(const FetchRequest& request) override;
    std::optional<qint64> count(const FetchRequest& request) override;

    // The object of an id, loading it when needed; nullptr when there is none (or it is deleted).
    Object* objectWithID(const ObjectId& id);
    // Main context: loads the whole tables of the entities now (the document does so at open).
    void loadEntities(const QStringList& entities);
    // Background context: reads the to-many relationships of the stored `objects` that are not
    // read yet, with one query per relationship and entity for all of them, together with the
    // members' rows and the rows those refer to; then the same for the members that are parts of
    // their owner (held by their own foreign key), `depth` levels down. Walking a page of objects
    // afterwards reads no row on its own. Does nothing in the main context, which reads whole
    // tables. The long texts (lazy attributes) named in `longTexts` that are not read yet are read
    // as well, at every level, in one query per entity: a walk that writes the notes of every
    // item then reads none of them on its own.
    void prefetchRelationships(const std::vector<Object*>& objects, int depth = 2,
                               const QStringList& longTexts = {});

    bool hasChanges() const;
    // Delivers the changes collected since the last call to the change observers, in one batch.
    void processPendingChanges();
    // The observer stays registered while the handle lives.
    ObserverHandle addChangeObserver(ChangeObserver observer);

    // Writes every change in one transaction, then hands the other contexts a summary. On
    // failure nothing is written, the changes stay pending and the error is returned.
    //
    // Around the transaction each changed object hears willSave (it may still change itself),
    // then the required keys and each object's own validation are checked: a refused object
    // fails the save before anything is written. Once committed, the written objects hear
    // didSave and the deleted ones didCommitDeletion; a failed save calls neither.
    bool save(QString* error = nullptr);
    // The same, saying which object and key a refused save failed on.
    bool save(SaveError* error);
    // Background context: saves as save() does, but leaves the end of the write (bringing the
    // search index up to date, the commit, handing the other contexts the summary) to a thread of
    // its own and returns once the rows are written, so that the caller goes on meanwhile (an
    // import loads its next batch). The changes count as saved at once: the objects have their
    // rows, have heard didSave, and this context's reads see the rows. The deleted objects hear
    // didCommitDeletion once the commit is confirmed. In the main context, a plain save.
    //
    // A commit that fails is reported by the next saveBehind, save or confirmSaved, and by every
    // one after: the rows of that save are not in the store, while this context's objects say
    // they are, so nothing more is written through it. Its user reports the failure and drops it.
    bool saveBehind(SaveError* error);
    // Waits for the commit a saveBehind left running. False, with the error, when it failed (then
    // and at every call after), true when it is committed or none was left running.
    bool confirmSaved(SaveError* error = nullptr);
    // Background context: whether a commit that left the journal long folds it back into the
    // file itself, as SQLite does by default, or leaves that to a checkpoint run elsewhere (a long
    // import's, beside the loading of its next batch).
    void setCheckpointAtCommit(bool atCommit);
    // Discards every unsaved change: inserted objects go, updated and deleted ones are back in
    // their stored state, and the change observers hear of it. The main context's undo steps are
    // cleared, since they name objects and states that no longer exist.
    void rollback();
    // Brings one object back to its stored state without keeping its unsaved changes, reading
    // its row again (another context's saved change included) and its relationships; the other
    // side of each relationship follows. False when the object has no stored row: an inserted
    // object stays as it is, one whose row another context deleted goes like a merged deletion.
    bool refresh(Object& object);
    // Applies another context's save; the main context keeps its own unsaved edit of a property.
    void mergeChanges(const SaveSummary& summary);
    // Merges the saves that arrived from other threads since the last call.
    void mergePendingSaves();

    // The next `UniqueID` of the object's entity (the store's numbering, under its lock).
    // Throws when the highest number cannot be read.
    qint64 nextUniqueID(const Object& object);

    // The objects fetches have looked at so far (each one a predicate is tested on).
    std::uint64_t candidatesVisited() const { return m_candidatesVisited; }

    // --- UndoReplayer -------------------------------------------------------------------------
    void replay(const UndoStep& step, UndoDirection direction) override;

private:
    struct TableRows {
        std::unordered_map<qint64, std::unique_ptr<Object>> rows;
        bool loaded = false;  // every row is in memory (main context)
        bool loading = false; // a whole-table load is running
        // The texts the whole-table load left unread, with the objects that read theirs alone.
        struct UnreadColumn {
            const PropertyInfo* property = nullptr;
            int readAlone = 0;
        };
        std::vector<UnreadColumn> unreadColumns;
    };
    using JoinKey = PendingJoins::Key;

    void checkThread() const;
    bool recordsUndo() const;
    // The read transaction of the ReadScopes alive; opening does nothing while one is open.
    void openReadTransaction();
    void closeReadTransaction();
    void record(UndoStep step);

    // Loading.
    TableRows& tableRows(const QString& table);
    Object* findLoaded(const QString& table, qint64 row) const;
    Object* loadRow(const EntityMapping& mapping, qint64 row);
    Object* loadAny(const QString& table, qint64 row);
    Object* materialize(const QString& table, SqliteStatement& statement);
    // What a whole-table load resolves once for all rows of one entity: where its rows go, the
    // rows of each to-one's target table (nullptr for none) and the properties read on first
    // touch, as fault bits.
    struct RowTarget {
        TableRows* rows = nullptr;
        const EntityMapping* mapping = nullptr;
        std::vector<TableRows*> toOneRows;
        std::vector<std::uint64_t> faults;
        SharedTexts* texts = nullptr; // a whole-table load's shared short texts
    };
    RowTarget rowTarget(const EntityMapping& mapping, bool wholeLoad = false);
    // A row of the statement as an object of the target's entity, unless it is loaded already.
    Object* materializeRow(const RowTarget& target, SqliteStatement& statement);
    void ensureTableLoaded(const QString& table);
    // Reads `property` for every object of the mapping's table that has not read it, once the
    // whole-table load left it unread and a few objects have read theirs alone; false when the
    // asking object is to read its own.
    bool readColumnOnFirstUse(Object& object, const EntityMapping& mapping,
                              const PropertyInfo& property);
    // The texts left unread by the open of the objects a save deletes, read while their rows are
    // there: the hooks that run once the deletion is committed (removing cover files) read them.
    void readUnreadTextsOfDeleted();
    // Long texts (those read on first touch) are read again from the store rather than held by
    // every object that ever showed them: a stored object's loaded, unchanged long texts go back
    // to unloaded. An unsaved edit of one is never let go.
    void releaseLongTexts(std::span<Object* const> objects);
    // With `freed`, a text member's text goes there to be freed.
    void releaseLongText(Object& object, const PropertyInfo& property,
                         ReleasedTexts* freed = nullptr);
    // Whether the object passes the fetch's predicate; a long text the test had to read is let go
    // again, or a filter over plots would keep every plot in memory.
    bool passes(const Predicate& predicate, const EntityMapping& mapping, Object& object);
    void fulfillToMany(Object& object, const PropertyInfo& property);
    // The stored `rows` of the relationship's members become the object's members, after the
    // members it gained in this context and has not saved; the fault is cleared.
    void assignMembers(Object& object, const PropertyInfo& property,
                       const EntityMapping::ToMany& toMany, const std::vector<qint64>& rows);
    // Batch loading: the rows of `rows` not loaded yet, their to-one targets first, `depth`
    // levels of references down.
    void loadRows(const QString& table, std::vector<qint64> rows, int depth);
    void prefetchToMany(const EntityMapping::ToMany& toMany, const std::vector<Object*>& owners,
                        std::vector<Object*>& parts);
    // The `columns` (lazy attributes of `mapping`) of the `objects` where they are not read yet.
    void prefetchLongTexts(const EntityMapping& mapping,
                           const std::vector<EntityMapping::Column>& columns,
                           const std::vector<Object*>& objects);
    void fillAllToMany(const QString& ownerTable, const PropertyInfo& property, Object& asking);
    // `known`, when given, is `property`'s inverse on objects of `knownClass` for the entity of
    // `object` (as a row's mapping resolved it): it spares a lookup by name per link.
    void linkPrimitive(Object& object, const PropertyInfo& property, Object* target,
                       const ClassInfo* knownClass = nullptr, const PropertyInfo* known = nullptr);
    void unlinkEverywhere(Object& object);
    // Deletes this context's unsaved objects that a merged deletion takes along by its rules.
    void cascadeMergedDeletions(const SaveSummary& summary);
    std::vector<Object*> candidates(const EntityMapping& mapping, const FetchRequest& request);
    std::vector<const EntityMapping*> mappingsOf(const FetchRequest& request) const;
    // The predicate as SQL when the store's rows answer it as memory would: nullopt when it
    // does not translate or reads a table through a to-one where this context has unsaved edits.
    std::optional<Predicate::Sql> sqlFilter(const EntityMapping& mapping,
                                            const Predicate& predicate) const;
    bool hasUnsavedUpdatesIn(const QStringList& tables) const;
    bool hasUnsavedChangesIn(const QString& table) const;
    std::optional<qint64> countInSql(const FetchRequest& request);

    // Objects by the value of one property (under a lookup's text folding), built on the first
    // lookup by it, so find-or-create does not evaluate every object: in the main context every
    // object of the class in memory, in a background context its unsaved inserts (the store's
    // rows are looked up in SQL). Rows, not pointers: an entry whose object is gone no longer
    // resolves, and every candidate is evaluated after. Values written past the change funnel
    // (setPrimitiveValue) are followed through objectDidSetPrimitive.
    struct ValueIndex {
        QString entity; // one class may stand for several entities
        const PropertyInfo* property = nullptr;
        bool caseInsensitive = false;
        bool diacriticInsensitive = false;
        // The rows of each value in the order lookups answer them: stored rows ascending, then
        // unsaved ones (negative) in the order of inserting. Most values name one row, so a
        // sorted vector answers faster than a set.
        QHash<Value, std::vector<qint64>> rows;
        Value keyOf(const Value& value) const;
        void add(const Value& key, qint64 row);
        void remove(const Value& key, qint64 row);
    };
    std::optional<std::vector<Object*>> lookUp(const EntityMapping& mapping,
                                               const Predicate& predicate);
    // The objects a test's preselection of stored rows names, with the unsaved objects of the
    // entity (main context, whole table in memory); nullopt without a preselection.
    std::optional<std::vector<Object*>> preselectedObjects(const EntityMapping& mapping,
                                                           const Predicate& predicate);
    ValueIndex& valueIndex(const EntityMapping& mapping, const PropertyInfo& property,
                           bool caseInsensitive, bool diacriticInsensitive);
    bool isIndexed(const Object& object) const;
    void indexObject(Object& object, bool add);
    void reindexObject(Object& object, const PropertyInfo& property, const Value& oldValue);
    void forgetLookupIndexes() { m_valueIndexes.clear(); }
    // Find-or-create's remembered answers, when values or objects changed past the reports.
    void forgetMatches();

    // Change tracking.
    void markChanged(Object& object, const PropertyInfo& property);
    // Forgets the object's unsaved updates.
    void forgetUpdated(Object& object);
    void forgetAllUpdated();
    bool isChanged(const Object& object, const PropertyInfo& property) const;
    void noteUpdated(Object& object, const QString& key);
    // Whether the object's delete rules are running (see m_deleting).
    bool isBeingDeleted(const Object* object) const;
    // Whether a change of `object`'s `property` from `oldValue` (or of its members by `member`)
    // only unlinks an object being deleted: that deletion's own undo step links them again.
    bool unlinksDeleted(const PropertyInfo& property, const Value& oldValue) const;
    void adopt(std::unique_ptr<Object> object, const EntityMapping& mapping, qint64 row);
    std::unique_ptr<Object> takeOut(Object& object);

    // Saving.
    qint64 rowOf(const Object& object) const;
    // The SQL texts of a row's insert and of a reference written after it, by entity mapping
    // and reference.
    const QString& insertText(const EntityMapping& mapping);
    const QString& foreignKeyText(const EntityMapping& mapping, const EntityMapping::ToOne& toOne);
    // An update's SQL text for the properties whose bits `changed` sets, with the columns it
    // binds in order and the keys the save summary names.
    struct UpdateText {
        QString sql;        // empty when no column of the row changed
        QString sqlForRows; // the same assignments for a bound list of rows
        // The same assignments from a VALUES list of rows (id, then the values): the text
        // around that list.
        QString sqlFromValues;
        QString sqlFromValuesEnd;
        std::vector<std::pair<const PropertyInfo*, bool>> bound; // property, is a reference
        QStringList keys;
        QString table;
        QStringList columns; // those the assignments set, as bound
    };
    const UpdateText& updateText(const EntityMapping& mapping, const Object& object,
                                 std::span<const std::uint64_t> changed);
    // A reference an insert could not write yet: its target had no row then.
    struct DeferredKey {
        Object* object;
        const EntityMapping::ToOne* toOne;
    };
    void writeInsert(Object& object, QHash<const Object*, qint64>& assigned,
                     std::vector<DeferredKey>& deferred);
    void writeForeignKey(const DeferredKey& key);
    // Writes the rows of new `objects`, then the references among them.
    void writeInserts(const std::vector<Object*>& objects, QHash<const Object*, qint64>& assigned);
    // The changed objects by entity and, within each, by row.
    std::vector<Object*> updatedInRowOrder() const;
    // Writes the changed objects, sorted by entity and row, through `sink`; a run of them that
    // changed the same columns to the same values is written by one statement.
    void writeUpdates(std::span<Object* const> updated, SaveSummary& summary, RowWriteSink& sink);
    // Writes `objects`, which `text` assigns values alike, by one statement.
    void writeSameValues(const UpdateText& text, std::span<Object* const> objects,
                         RowWriteSink& sink);
    // Writes `objects`, each assigned values of its own by `text`, by one statement.
    void writeOwnValues(const UpdateText& text, std::span<Object* const> objects,
                        RowWriteSink& sink);
    // The most rows writeOwnValues writes at once with `text`.
    std::size_t ownValueRowsPerQuery(const UpdateText& text) const;
    // Adds the values `text` assigns from `object` to `values`.
    void keepAssignments(KeptValues& values, const UpdateText& text, const Object& object) const;
    // Whether `a` and `b` bind the same values for `text`'s assignments.
    bool assignSame(const UpdateText& text, const Object& a, const Object& b) const;
    void writeJoins(SaveSummary& summary);
    // save() and saveBehind(): `behind` leaves the commit to a thread of its own.
    bool saveChanges(SaveError* error, bool behind);
    // Whether the store may be written (its pages checked, the journal marked as this
    // session's); `error` says why not.
    bool confirmWritable(SaveError* error);
    // The save's write transaction, once the store's write lock is this context's.
    std::unique_ptr<SqliteTransaction> beginWriting();
    struct CommitUnderWay;
    // Starts the end of the save on a thread of its own; the summary goes out once committed.
    void commitBehind(std::unique_ptr<CommitUnderWay> commit,
                      std::shared_ptr<const SaveSummary> summary);
    // confirmSaved() without the check of the thread, for the destructor.
    bool awaitCommit(SaveError* error = nullptr);
    void finishSave(const QHash<const Object*, qint64>& assigned);
    // While the objects' willSave hooks run (see m_runningSaveHooks).
    class SaveHooksScope;
    void runWillSave();
    // Those objects changed by the hooks of `heard` and not heard yet hear willSave, each once,
    // and those their hooks change too.
    void hearWillSaveOfOthers(std::unordered_set<Object*>& heard);
    // A save of many changed objects: their rows are written on a thread of their own while the
    // hooks of the next ones run.
    bool writesAhead() const;
    // runWillSave() for such a save, in the write `transaction` begun already: the new objects
    // hear willSave and their rows are written, then the changed objects hear it in the order
    // of their rows, and the rows of each batch are written once their hooks have run. False
    // when a hook changed, made or deleted another object (one written already, perhaps): the
    // transaction is then rolled back and gone, `assigned` and `summary` emptied, and every
    // hook has run, for the save to be written as any other.
    bool runWillSaveWritingAhead(std::unique_ptr<SqliteTransaction>& transaction,
                                 QHash<const Object*, qint64>& assigned, SaveSummary& summary);
    // The long text `property` of the objects a save's hooks run for, where not read yet, with
    // the others the hooks build from unless it is one they rebuild, in one query per entity
    // with more than one of them: once for each long text the hooks read.
    void prefetchSavedLongText(const PropertyInfo& property);
    // Whether the save's hooks have read long texts of several of its rows in one pass: the
    // pages those rows stand on are the ones its write reads next.
    bool hooksReadSavedRows() const;
    std::optional<SaveError> validate();
    void storeDidSave(std::shared_ptr<const SaveSummary> summary) override;

    // Merging another context's save, each kind of change for all objects at once.
    struct MergedRow {
        qint64 row = 0;
        Object* object = nullptr;
        const SaveSummary::Update* update = nullptr;
        bool reordered = false; // a key that orders some list changed: the object finds its place
    };
    struct MergedReference {
        Object* object = nullptr;
        const PropertyInfo* property = nullptr;
        qint64 target = 0; // 0: none
    };
    void mergeDeletions(const SaveSummary& summary);
    void mergeInsertions(const SaveSummary& summary);
    void mergeUpdates(const SaveSummary& summary);
    // The rows of one entity's updated objects, a few hundred to a query.
    void mergeUpdatedRows(const EntityMapping& mapping, std::vector<MergedRow> rows);
    // The stored values of the update's keys from `row`; the references are linked afterwards.
    void applyMergedRow(MergedRow& merged, const EntityMapping& mapping, const SqliteStatement& row,
                        std::vector<MergedReference>& references);
    void mergeJoinChanges(const SaveSummary& summary);
    // This context has an unsaved change of the link between a and b.
    bool hasPendingLink(const QString& joinTable, const Object* a, const Object* b) const;

    // Rollback and refresh.
    bool reloadRow(Object& object);
    void restoreToMany(Object& object, const PropertyInfo& property);
    void forgetChange(Object& object, const PropertyInfo& property);
    void discardInserted(Object& object);
    void detachUnloadedHolders(Object& object);
    bool isDeletedHere(const QString& table, qint64 row) const;

    // Undo.
    UndoStep snapshot(Object& object, UndoStep::Kind kind) const;
    Object* resolve(const ObjectId& id);
    Object* revive(const ObjectId& id);
    Object* recreate(const UndoStep& step);
    void restoreRelationships(Object& object, const UndoStep& step);
    // Ordered to-many relationships.
    void keepMemberOrder(Object& member, const PropertyInfo* changedKey = nullptr);
    void keepOrderOf(Object& owner, const PropertyInfo& toMany);

    Store& m_store;
    const SchemaMapping& m_mapping;
    const Role m_role;
    UndoSink* m_undo;
    QThread* m_thread;
    std::unique_ptr<SqliteDatabase> m_ownConnection;
    SqliteDatabase& m_db;
    std::unique_ptr<MergeReceiver> m_receiver; // lives on the context's thread; merges arrive here

    // Before every member holding objects; the arena outlives its objects anyway.
    ObjectArena::Owner m_arena = ObjectArena::create();
    std::unordered_map<QString, TableRows> m_tables;
    InsertedObjects m_inserted;
    // By entity too, and those whose own row changed (a column, not only a list's members): to a
    // fetch narrowed in SQL, every other updated object is what its stored row says. A long
    // import marks thousands of persons updated through their credits; a lookup by name looks at
    // the few whose rows changed.
    UpdatedObjects m_updated;
    std::uint64_t m_candidatesVisited = 0;
    std::vector<std::unique_ptr<Object>> m_deleted; // kept until saved, so undo can revive them
    // The ids of m_deleted: the identity map holds them as deleted, so no load makes them again.
    QSet<ObjectId> m_deletedIds;
    // Stored rows deleted without an object ever made of them (deleteAllMembersForGood); their
    // ids are in m_deletedIds too.
    std::vector<ObjectId> m_deletedUnread;
    std::vector<ValueIndex> m_valueIndexes;
    int m_ownListsOnly = 0;    // OwnListsOnly scopes alive
    QSet<QString> m_orderKeys; // every key some to-many is ordered by
    std::vector<std::unique_ptr<Object>> m_discarded;
    ReleasedTexts m_releasedTexts;            // after a save's releaseLongTexts
    QHash<const void*, QString> m_writeTexts; // insertText, foreignKeyText
    // updateText by entity, class and changed bits: a save of thousands of objects changed alike
    // (every comic re-numbered) builds one text, not one each.
    using UpdateTextKey =
        std::tuple<const EntityMapping*, const ClassInfo*, std::vector<std::uint64_t>>;
    // A key as an object's changed bits make it, to find its text without copying them.
    using UpdateTextLookup =
        std::tuple<const EntityMapping*, const ClassInfo*, std::span<const std::uint64_t>>;
    struct UpdateTextOrder {
        using is_transparent = void;
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            if (std::get<0>(a) != std::get<0>(b))
                return std::less<>()(std::get<0>(a), std::get<0>(b));
            if (std::get<1>(a) != std::get<1>(b))
                return std::less<>()(std::get<1>(a), std::get<1>(b));
            return std::lexicographical_compare(std::get<2>(a).begin(), std::get<2>(a).end(),
                                                std::get<2>(b).begin(), std::get<2>(b).end());
        }
    };
    std::map<UpdateTextKey, UpdateText, UpdateTextOrder> m_updateTexts;
    PendingJoins m_joinChanges;
    QHash<ObjectId, ObjectId> m_remap; // old ids of recreated or saved objects
    qint64 m_nextTemporary = -1;
    const QHash<const Object*, qint64>* m_assigned = nullptr; // rows given during a save
    int m_readScopes = 0;
    bool m_reading = false; // the read transaction of the scopes is open
    // The objects whose delete rules run now, the outermost first (cascades nest). Their undo
    // step is a snapshot taken before the rules, holding every link they had: unlinking them
    // records no steps of its own, and they, being deleted, are noted as changed no more.
    std::vector<const Object*> m_deleting;
    bool m_replaying = false;
    bool m_merging = false;
    bool m_deletingForGood = false;
    // The objects' willSave hooks run: what they change follows from the changes being saved
    // (search texts, cleared date parts) and is no step of its own to undo.
    bool m_runningSaveHooks = false;
    // While runWillSaveWritingAhead runs: the object whose hook runs, and whether any hook
    // changed another object, which may have been written already.
    struct HooksAhead {
        const Object* hearing = nullptr;
        bool othersChanged = false;
    };
    std::optional<HooksAhead> m_hooksAhead;
    // The objects being saved while their hooks run: the first read of a long text by a hook
    // brings that text of them all in one query. Only the texts the hooks read are read: a
    // save whose hooks read none reads none, and a text the hooks replace unread (a search
    // text rebuilt) is not read at all.
    std::vector<Object*> m_longTextsOnFirstRead;
    QStringList m_longTextsRead; // in this save, by the hooks

    ChangeSet m_pending;
    QHash<Object*, int> m_pendingUpdated; // into m_pending.updated
    std::vector<int> m_pendingKeys;       // by m_pending.updated's order: sets of m_notedKeys
    // The entries of m_pending.updated the last two changes were noted in: an object's changes
    // come in runs (each of a comic's credits taken off notes its list again), and a link's two
    // sides take turns (each comic given a value, then the value), found with no lookup; the
    // entry after the last one is tried too. Each valid while that entry still names the object.
    std::size_t m_lastNoted = 0;
    std::size_t m_otherNoted = 0;
    NotedKeySets m_notedKeys;
    std::shared_ptr<ObserverList<ChangeObserver>> m_observers =
        ObserverList<ChangeObserver>::create();

    std::mutex m_inboxMutex;
    std::vector<std::shared_ptr<const SaveSummary>> m_inbox;

    // The commit saveBehind left running, and the failure of one, kept: see saveBehind.
    std::unique_ptr<CommitUnderWay> m_commitUnderWay;
    std::optional<SaveError> m_commitFailure;
};

} // namespace cv::model
