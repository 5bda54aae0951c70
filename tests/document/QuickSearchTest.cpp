// The quick search over the store's index of search texts: it answers what comparing every
// stored text in memory answers (case and accents ignored, short texts and quotes too), sees the
// main context's unsaved edits, follows what other contexts save, and a store of the older
// layout gets the index with its texts when it opens. A save of many changed comics leaves their
// index entries to the store's worker, and the search stays right before, while and after it
// catches up, whatever the main context saves meanwhile and however the session ends.

#include "DocumentTestSupport.h"

#include "document/DocumentMigrations.h"
#include "document/DocumentSchema.h"
#include "document/QuickSearch.h"
#include "document/SearchTextIndex.h"
#include "model/entities/CBComic.h"
#include "model/store/Context.h"
#include "model/store/SavesUnderWay.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"
#include "model/store/Store.h"
#include "support/model/FakeModelEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace cv::document
{
namespace
{

using namespace Qt::StringLiterals;
using model::Context;
using model::Value;

class QuickSearchTest : public ::testing::Test
{
protected:
    QuickSearchTest() { open(); }

    void open(const model::Migrations& migrations)
    {
        main.reset();
        store = model::Store::open(path, mapping().schema(),
                                   model::Store::OpenMode::CreateIfMissing, migrations);
        main = std::make_unique<Context>(*store, mapping(), Context::Role::Main);
        main->setEnvironment(&environment);
        main->loadEntities({u"Comic"_s});
    }
    void open() { open(documentMigrations(mapping().schema())); }
    static const model::SchemaMapping& mapping() { return documentSchemaMapping(); }

    model::CBComic* addComic(Context& context, const QString& title, const QString& writer = {})
    {
        auto* comic = dynamic_cast<model::CBComic*>(
            model::CBItem::newObjectWithEntityName(u"Comic"_s, context));
        comic->setTitle(title);
        if (!writer.isEmpty())
            comic->addCredit(model::CBItem::objectWithEntityNameAndProperty(
                                 u"CreditPerson"_s, u"DisplayName"_s, Value(writer), context),
                             1);
        return comic;
    }
    // The titles of the comics a predicate lets through, sorted.
    QStringList titles(const model::Predicate& predicate)
    {
        model::FetchRequest request;
        request.entityName = u"Comic"_s;
        request.predicate = predicate;
        const model::FetchResult result = main->fetch(request);
        EXPECT_TRUE(result.ok()) << result.error.toStdString();
        QStringList found;
        for (model::Object* object : result.objects)
            found.append(object->valueForKey(u"Title").toString());
        found.sort();
        return found;
    }
    QStringList quickSearch(const QString& text)
    {
        return titles(quickSearchPredicate(main.get(), text));
    }
    // What comparing every stored text in memory finds.
    QStringList comparedInMemory(const QString& text)
    {
        return titles(model::Predicate::parse(u"SearchText CONTAINS[cd] %@", {Value(text)}));
    }
    void expectIndexSound()
    {
        EXPECT_NO_THROW(
            store->mainConnection().exec("INSERT INTO comic_search(comic_search, rank) VALUES "
                                         "('integrity-check', 1)"));
    }

    // The index's segments on disk. Merging is turned off, so every write of the index that
    // reaches the disk leaves one more segment.
    qint64 indexSegments()
    {
        return store->mainConnection().scalar(
            "SELECT count(DISTINCT id >> 37) FROM comic_search_data WHERE id >> 37 > 0");
    }
    void keepEverySegment()
    {
        store->mainConnection().exec(
            "INSERT INTO comic_search(comic_search, rank) VALUES ('automerge', 0)");
        store->mainConnection().exec(
            "INSERT INTO comic_search(comic_search, rank) VALUES ('crisismerge', 1000)");
    }

    qint64 noted()
    {
        return store->mainConnection().scalar("SELECT count(*) FROM comic_search_pending");
    }
    // Waits for the store's worker to have indexed every noted row.
    bool caughtUp()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (noted() > 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    // From now on counts the noted rows that the main connection (its saves) indexes; the
    // worker's connection does not see this temporary trigger.
    void countIndexedBySaves()
    {
        model::SqliteDatabase& db = store->mainConnection();
        db.exec("CREATE TEMP TABLE indexed_by_saves(id INTEGER)");
        db.exec("CREATE TEMP TRIGGER count_indexed AFTER DELETE ON main.comic_search_pending "
                "BEGIN INSERT INTO indexed_by_saves VALUES (old.id); END");
    }
    qint64 indexedBySaves()
    {
        return store->mainConnection().scalar("SELECT count(*) FROM temp.indexed_by_saves");
    }
    std::vector<model::CBComic*> addComics(int count, const QString& title)
    {
        std::vector<model::CBComic*> comics;
        for (int i = 0; i < count; ++i)
            comics.push_back(addComic(*main, title.arg(i)));
        return comics;
    }
    static void retitle(const std::vector<model::CBComic*>& comics, const QString& from,
                        const QString& to)
    {
        for (model::CBComic* comic : comics)
            comic->setTitle(comic->valueForKey(u"Title").toString().replace(from, to));
    }

    QString path = test::freshFolder(u"quicksearch"_s) + u"/Comic_data"_s;
    model::test::FakeModelEnvironment environment;
    std::unique_ptr<model::Store> store;
    std::unique_ptr<Context> main;
};

TEST_F(QuickSearchTest, TheIndexAnswersWhatComparingEveryTextAnswers)
{
    addComic(*main, u"Harbour Lights"_s, u"Jonas Müller"_s);
    addComic(*main, u"Night Ferry"_s, u"Ada Mueller"_s);
    addComic(*main, u"The \"Quoted\" One"_s, u"Ana Oyelaran"_s);
    addComic(*main, u"Ll"_s);
    ASSERT_TRUE(main->save());
    // Opened again, nothing is unsaved and no text is in memory: the store answers.
    open();
    ASSERT_TRUE(SearchTextIndex::isInstalled(store->mainConnection(), u"comic"_s));

    const struct {
        const char16_t* typed;
        QStringList found;
    } cases[] = {
        {u"muller", {u"Harbour Lights"_s}},
        {u"MÜLLER", {u"Harbour Lights"_s}},
        {u"mueller", {u"Night Ferry"_s}},
        {u"ll", {u"Harbour Lights"_s, u"Ll"_s, u"Night Ferry"_s}}, // shorter than a trigram
        {u"\"quoted\"", {u"The \"Quoted\" One"_s}},
        {u"oyelaran", {u"The \"Quoted\" One"_s}},
        {u"lights\nnight", {}},
        {u"no comic holds this", {}},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        EXPECT_EQ(quickSearch(typed), c.found);
        EXPECT_EQ(quickSearch(typed), comparedInMemory(typed));
    }
}

// Unsaved edits of the main context count as they are now: a changed title is found by its new
// text only, a new comic is found, a deleted one is not.
TEST_F(QuickSearchTest, UnsavedEditsAreMatchedAsTheyAreNow)
{
    model::CBComic* renamed = addComic(*main, u"Harbour Lights"_s, u"Jonas Müller"_s);
    model::CBComic* removed = addComic(*main, u"Harbour Mist"_s);
    ASSERT_TRUE(main->save());

    renamed->setTitle(u"Zanzibar Nights"_s);
    addComic(*main, u"Zanzibar Days"_s);
    main->deleteObject(*removed);
    EXPECT_EQ(quickSearch(u"zanzibar"_s), (QStringList{u"Zanzibar Days"_s, u"Zanzibar Nights"_s}));
    EXPECT_TRUE(quickSearch(u"harbour"_s).isEmpty());
    EXPECT_EQ(quickSearch(u"muller"_s), QStringList{u"Zanzibar Nights"_s});

    ASSERT_TRUE(main->save());
    EXPECT_EQ(quickSearch(u"zanzibar"_s), (QStringList{u"Zanzibar Days"_s, u"Zanzibar Nights"_s}));
    EXPECT_TRUE(quickSearch(u"harbour"_s).isEmpty());
    expectIndexSound();
}

// Another context's saves reach the index through the store's own triggers.
TEST_F(QuickSearchTest, WhatABackgroundContextSavesIsFound)
{
    model::CBComic* kept = addComic(*main, u"Harbour Lights"_s);
    ASSERT_TRUE(main->save());
    {
        Context background(*store, mapping(), Context::Role::Background);
        background.setEnvironment(&environment);
        addComic(background, u"Imported Tides"_s, u"Pia Okonkwo"_s);
        auto* mine = dynamic_cast<model::CBComic*>(background.objectWithID(kept->objectID()));
        ASSERT_NE(mine, nullptr);
        mine->setTitle(u"Harbour Lanterns"_s);
        ASSERT_TRUE(background.save());
    }
    main->mergePendingSaves();
    EXPECT_EQ(quickSearch(u"okonkwo"_s), QStringList{u"Imported Tides"_s});
    EXPECT_EQ(quickSearch(u"lanterns"_s), QStringList{u"Harbour Lanterns"_s});
    EXPECT_TRUE(quickSearch(u"lights"_s).isEmpty());
    expectIndexSound();
}

// A store of an older layout: before the folded copies existed, with the index written by its
// triggers row by row, or with notes that may abort the writes firing them. Its texts are
// folded and indexed when it opens, and its saves keep the index in step from then on.
// SQLite loads only the old values an update's triggers and foreign keys read where they stand
// among a table's first 32 columns; one further on makes each row the update changes load every
// old value (a save over every comic of a large collection spent a good part of its row writes on
// them, whether it rewrote the comics' search texts or set a pick list).
TEST_F(QuickSearchTest, ANewStoreLaysOutWhatItsUpdatesReadOfTheOldRowAmongTheFirstColumns)
{
    model::SqliteDatabase& db = store->mainConnection();
    const auto expectAmongTheFirst = [&db](const QString& table, const auto& readsColumn,
                                           const std::string& reader) {
        model::SqliteStatement columns(db, u"SELECT cid, name FROM pragma_table_info(?)"_s);
        columns.bind(1, table);
        int read = 0;
        while (columns.step()) {
            if (!readsColumn(columns.text(1)))
                continue;
            ++read;
            EXPECT_LT(columns.int64(0), 32) << reader << " reads " << columns.text(1).toStdString();
        }
        return read;
    };
    model::SqliteStatement triggers(
        db, u"SELECT name, tbl_name, sql FROM sqlite_schema WHERE type = 'trigger'"_s);
    int readByTriggers = 0;
    while (triggers.step()) {
        const QString sql = triggers.text(2);
        readByTriggers += expectAmongTheFirst(
            triggers.text(1),
            [&sql](const QString& column) { return sql.contains(u"old.\""_s + column + u'"'); },
            triggers.text(0).toStdString());
    }
    EXPECT_GT(readByTriggers, 0);
    model::SqliteStatement keys(db, u"SELECT DISTINCT \"from\" FROM pragma_foreign_key_list(?)"_s);
    keys.bind(1, u"comic"_s);
    QStringList keyColumns;
    while (keys.step())
        keyColumns << keys.text(0);
    EXPECT_GT(keyColumns.size(), 10);
    EXPECT_EQ(expectAmongTheFirst(
                  u"comic"_s, [&](const QString& column) { return keyColumns.contains(column); },
                  "a foreign key"),
              keyColumns.size());
}

TEST_F(QuickSearchTest, AnOlderStoreGetsTheIndexOfItsTextsWhenItOpens)
{
    const char* const dropCurrent[] = {
        "DROP TRIGGER comic_search_ai", "DROP TRIGGER comic_search_ad",
        "DROP TRIGGER comic_search_au", "DROP TABLE comic_search_pending"};
    const struct {
        const char* layout;
        std::vector<const char*> back;
    } cases[] = {
        {"without folded texts",
         {"DROP TABLE comic_search", "ALTER TABLE comic DROP COLUMN SearchTextFolded",
          "PRAGMA user_version = 2"}},
        {"indexed row by row",
         {"CREATE TRIGGER comic_search_ai AFTER INSERT ON comic BEGIN INSERT INTO "
          "comic_search(rowid, SearchTextFolded) VALUES (new.id, new.SearchTextFolded); END",
          "CREATE TRIGGER comic_search_ad AFTER DELETE ON comic BEGIN INSERT INTO "
          "comic_search(comic_search, rowid, SearchTextFolded) VALUES ('delete', old.id, "
          "old.SearchTextFolded); END",
          "CREATE TRIGGER comic_search_au AFTER UPDATE OF SearchTextFolded ON comic BEGIN "
          "INSERT INTO comic_search(comic_search, rowid, SearchTextFolded) VALUES ('delete', "
          "old.id, old.SearchTextFolded); INSERT INTO comic_search(rowid, SearchTextFolded) "
          "VALUES (new.id, new.SearchTextFolded); END",
          "PRAGMA user_version = 3"}},
        {"noting after a look-up",
         {"CREATE TABLE comic_search_pending(id INTEGER PRIMARY KEY, indexed INTEGER NOT NULL, "
          "old TEXT)",
          "CREATE TRIGGER comic_search_ai AFTER INSERT ON comic BEGIN INSERT INTO "
          "comic_search_pending(id, indexed, old) SELECT new.id, 0, NULL WHERE NOT EXISTS "
          "(SELECT 1 FROM comic_search_pending WHERE id = new.id); END",
          "CREATE TRIGGER comic_search_ad AFTER DELETE ON comic BEGIN INSERT INTO "
          "comic_search_pending(id, indexed, old) SELECT old.id, 1, old.SearchTextFolded WHERE "
          "NOT EXISTS (SELECT 1 FROM comic_search_pending WHERE id = old.id); END",
          "CREATE TRIGGER comic_search_au AFTER UPDATE OF SearchTextFolded ON comic WHEN "
          "old.SearchTextFolded IS NOT new.SearchTextFolded BEGIN INSERT INTO "
          "comic_search_pending(id, indexed, old) SELECT old.id, 1, old.SearchTextFolded WHERE "
          "NOT EXISTS (SELECT 1 FROM comic_search_pending WHERE id = old.id); END",
          "PRAGMA user_version = 4"}},
        {"noting with notes that may abort",
         {"CREATE TABLE comic_search_pending(id INTEGER PRIMARY KEY, indexed INTEGER NOT NULL, "
          "old TEXT)",
          "CREATE TRIGGER comic_search_ai AFTER INSERT ON comic BEGIN INSERT INTO "
          "comic_search_pending(id, indexed, old) VALUES (new.id, 0, NULL) ON CONFLICT(id) DO "
          "NOTHING; END",
          "CREATE TRIGGER comic_search_ad AFTER DELETE ON comic BEGIN INSERT INTO "
          "comic_search_pending(id, indexed, old) VALUES (old.id, 1, old.SearchTextFolded) ON "
          "CONFLICT(id) DO NOTHING; END",
          "CREATE TRIGGER comic_search_au AFTER UPDATE OF SearchTextFolded ON comic WHEN "
          "old.SearchTextFolded IS NOT new.SearchTextFolded BEGIN INSERT INTO "
          "comic_search_pending(id, indexed, old) VALUES (old.id, 1, old.SearchTextFolded) ON "
          "CONFLICT(id) DO NOTHING; END",
          "PRAGMA user_version = 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        path = test::freshFolder(u"quicksearch-older"_s) + u"/Comic_data"_s;
        open();
        addComic(*main, u"Harbour Lights"_s, u"Jonas Müller"_s);
        addComic(*main, u"Night Ferry"_s);
        ASSERT_TRUE(main->save());
        main.reset();
        {
            model::SqliteDatabase& db = store->mainConnection();
            for (const char* statement : dropCurrent)
                db.exec(statement);
            for (const char* statement : c.back)
                db.exec(statement);
        }
        store.reset();

        open();
        EXPECT_EQ(store->schemaVersion(), documentMigrations(mapping().schema()).latestVersion());
        ASSERT_TRUE(SearchTextIndex::isInstalled(store->mainConnection(), u"comic"_s));
        EXPECT_EQ(quickSearch(u"muller"_s), QStringList{u"Harbour Lights"_s});
        expectIndexSound();

        const model::FetchResult found = main->fetch(
            {u"Comic"_s, model::Predicate::parse(u"Title == %@", {Value(u"Night Ferry"_s)})});
        ASSERT_EQ(found.objects.size(), 1u);
        auto* ferry = dynamic_cast<model::CBComic*>(found.objects.front());
        ASSERT_NE(ferry, nullptr);
        ferry->setTitle(u"Night Harbour"_s);
        ASSERT_TRUE(main->save());
        open();
        EXPECT_EQ(quickSearch(u"harbour"_s),
                  (QStringList{u"Harbour Lights"_s, u"Night Harbour"_s}));
        EXPECT_TRUE(quickSearch(u"ferry"_s).isEmpty());
        expectIndexSound();
    }
}

// A save the store refuses half-way leaves the index as the items: both roll back together, and
// the next save indexes the changes it carries.
TEST_F(QuickSearchTest, ARefusedSaveLeavesTheIndexAsTheItems)
{
    model::CBComic* kept = addComic(*main, u"Harbour Lights"_s);
    model::CBComic* refused = addComic(*main, u"Harbour Mist"_s);
    ASSERT_TRUE(main->save());
    store->mainConnection().exec(
        "CREATE TRIGGER refuse AFTER DELETE ON comic BEGIN SELECT RAISE(ABORT, 'refused'); END");

    kept->setTitle(u"Lantern Lights"_s);
    addComic(*main, u"Harbour Extra"_s);
    main->deleteObject(*refused);
    ASSERT_FALSE(main->save());
    expectIndexSound();
    EXPECT_EQ(store->mainConnection().scalar("SELECT count(*) FROM comic_search_pending"), 0);
    // Not found by its new title, still found by the kept ones.
    EXPECT_EQ(
        SearchTextIndex::rowsContaining(store->mainConnection(), u"comic"_s, u"harbour"_s).size(),
        2u);

    store->mainConnection().exec("DROP TRIGGER refuse");
    ASSERT_TRUE(main->save());
    expectIndexSound();
    open();
    EXPECT_EQ(quickSearch(u"harbour"_s), QStringList{u"Harbour Extra"_s});
    EXPECT_EQ(quickSearch(u"lantern"_s), QStringList{u"Lantern Lights"_s});
}

// However many comics a save changes, the index takes them in one write; a save that changes no
// folded text (a status, a title's case) leaves it alone. Either way it answers what the texts
// hold.
TEST_F(QuickSearchTest, ASaveWritesTheIndexOnceWhateverItChanges)
{
    const struct {
        const char* edit;
        std::function<void(std::vector<model::CBComic*>&, Context&)> apply;
        qint64 newSegments;
        int foundHarbour;
    } cases[] = {
        {"retitle all",
         [](auto& comics, Context&) {
             for (model::CBComic* comic : comics)
                 comic->setTitle(
                     comic->valueForKey(u"Title").toString().replace(u"Harbour"_s, u"Lantern"_s));
         },
         1, 0},
        {"set the status of all",
         [](auto& comics, Context&) {
             for (model::CBComic* comic : comics)
                 comic->setCollectionStatus(2);
         },
         0, 12},
        {"capitalise all titles",
         [](auto& comics, Context&) {
             for (model::CBComic* comic : comics)
                 comic->setTitle(comic->valueForKey(u"Title").toString().toUpper());
         },
         0, 12},
        {"remove half",
         [](auto& comics, Context& context) {
             for (size_t i = 0; i < comics.size(); i += 2)
                 context.deleteObject(*comics[i]);
         },
         1, 6},
        {"add some",
         [this](auto&, Context& context) {
             for (int i = 0; i < 5; ++i)
                 addComic(context, u"Harbour Extra %1"_s.arg(i));
         },
         1, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        path = test::freshFolder(u"quicksearch-save"_s) + u"/Comic_data"_s;
        open();
        std::vector<model::CBComic*> comics;
        for (int i = 0; i < 12; ++i)
            comics.push_back(addComic(*main, u"Harbour %1"_s.arg(i), u"Jonas Müller"_s));
        ASSERT_TRUE(main->save());
        keepEverySegment();
        const qint64 before = indexSegments();

        c.apply(comics, *main);
        ASSERT_TRUE(main->save());
        EXPECT_EQ(indexSegments() - before, c.newSegments);
        expectIndexSound();
        open();
        EXPECT_EQ(quickSearch(u"harbour"_s).size(), c.foundHarbour);
        EXPECT_EQ(quickSearch(u"harbour"_s), comparedInMemory(u"harbour"_s));
        EXPECT_EQ(quickSearch(u"lantern"_s), comparedInMemory(u"lantern"_s));
    }
}

} // namespace
} // namespace cv::document

namespace cv::document
{
namespace
{

// A save indexes the comics it changed itself while they are few, so ordinary edits are in the
// index when the save returns; a larger one leaves them all to the worker. The quick search
// answers the same either way, at once and after the worker caught up.
TEST_F(QuickSearchTest, ALargeSaveLeavesItsIndexEntriesToTheWorker)
{
    const struct {
        int changed;
        qint64 indexedBySave;
    } cases[] = {
        {1, 1},
        {SearchTextIndex::kIndexedAtSave, SearchTextIndex::kIndexedAtSave},
        {SearchTextIndex::kIndexedAtSave + 1, 0},
        {3 * SearchTextIndex::kIndexedAtSave, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changed);
        path = test::freshFolder(u"quicksearch-large"_s) + u"/Comic_data"_s;
        open();
        const std::vector<model::CBComic*> comics = addComics(c.changed, u"Harbour %1 Keep"_s);
        addComic(*main, u"Harbour Unchanged"_s);
        ASSERT_TRUE(main->save());
        ASSERT_TRUE(caughtUp());
        countIndexedBySaves();

        retitle(comics, u"Harbour"_s, u"Lantern"_s);
        ASSERT_TRUE(main->save());
        EXPECT_EQ(indexedBySaves(), c.indexedBySave);
        const int changed = c.changed;
        for (const char* when : {"before the worker caught up", "after"}) {
            SCOPED_TRACE(when);
            const struct {
                const char16_t* typed;
                int found;
            } searches[] = {{u"harbour", 1}, {u"lantern", changed}, {u"keep", changed}};
            for (const auto& search : searches) {
                const QString typed = QString::fromUtf16(search.typed);
                SCOPED_TRACE(typed.toStdString());
                const QStringList found = quickSearch(typed);
                EXPECT_EQ(found.size(), search.found);
                EXPECT_EQ(found, comparedInMemory(typed));
            }
            ASSERT_TRUE(caughtUp());
        }
        EXPECT_EQ(indexedBySaves(), c.indexedBySave);
        expectIndexSound();
    }
}

// The main context saves while the worker indexes a large save in steps: comics it indexed
// already and comics still noted change again, some are removed, some added. Every save
// succeeds, every search answers what the texts hold, and the index ends up exactly as they.
TEST_F(QuickSearchTest, SavesWhileTheWorkerCatchesUpKeepTheSearchRight)
{
    const int count = 3 * SearchTextIndex::kIndexedAtSave;
    std::vector<model::CBComic*> comics = addComics(count, u"Harbour %1"_s);
    ASSERT_TRUE(main->save());
    ASSERT_TRUE(caughtUp());

    retitle(comics, u"Harbour"_s, u"Lantern"_s);
    ASSERT_TRUE(main->save());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // The first rows (indexed early) and the last ones (indexed late) change again.
        comics[round]->setTitle(u"Ferry %1"_s.arg(round));
        comics[count - 1 - round]->setTitle(u"Ferry late %1"_s.arg(round));
        comics[count / 2 + round]->setTitle(u"Lantern again %1"_s.arg(round));
        main->deleteObject(*comics[count / 3 + round]);
        addComic(*main, u"Harbour new %1"_s.arg(round));
        ASSERT_TRUE(main->save());
        for (const QString& typed : {u"ferry"_s, u"lantern"_s, u"harbour"_s, u"again"_s})
            EXPECT_EQ(quickSearch(typed), comparedInMemory(typed)) << typed.toStdString();
    }
    ASSERT_TRUE(caughtUp());
    expectIndexSound();
    open();
    EXPECT_EQ(quickSearch(u"ferry"_s).size(), 20);
    EXPECT_EQ(quickSearch(u"harbour"_s).size(), 10);
    EXPECT_EQ(quickSearch(u"lantern"_s).size(), count - 30);
    for (const QString& typed : {u"ferry"_s, u"lantern"_s, u"harbour"_s, u"again"_s})
        EXPECT_EQ(quickSearch(typed), comparedInMemory(typed)) << typed.toStdString();
}

// While a save is under way (another context's, building its rows) the worker starts no step:
// the save would otherwise wait for the step's lock. It catches up once the save is done, and
// the search answers right before and after.
TEST_F(QuickSearchTest, TheWorkerStartsNoStepWhileASaveIsUnderWay)
{
    const int count = 3 * SearchTextIndex::kIndexedAtSave;
    std::vector<model::CBComic*> comics = addComics(count, u"Harbour %1"_s);
    ASSERT_TRUE(main->save());
    ASSERT_TRUE(caughtUp());

    std::optional<model::SavesUnderWay::Scope> otherSave(std::in_place, *store);
    retitle(comics, u"Harbour"_s, u"Lantern"_s);
    ASSERT_TRUE(main->save()); // leaves its entries to the worker, which it wakes
    ASSERT_EQ(noted(), count);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(noted(), count);
    EXPECT_EQ(quickSearch(u"lantern"_s).size(), count);

    otherSave.reset();
    ASSERT_TRUE(caughtUp());
    EXPECT_EQ(quickSearch(u"lantern"_s).size(), count);
    EXPECT_TRUE(quickSearch(u"harbour"_s).isEmpty());
    expectIndexSound();
}

// A large save is followed by the window's refresh: the worker leaves the store and the processor
// alone until such saves have been quiet a moment, another one starting the wait again, while
// every search finds the saved values; then it catches up.
TEST_F(QuickSearchTest, TheWorkerWaitsForTheSavesToBeQuietBeforeItIndexes)
{
    const int count = 3 * SearchTextIndex::kIndexedAtSave;
    std::vector<model::CBComic*> comics = addComics(count, u"Harbour %1"_s);
    ASSERT_TRUE(main->save());
    ASSERT_TRUE(caughtUp());

    const struct {
        const char16_t* from;
        const char16_t* to;
    } saves[] = {{u"Harbour", u"Lantern"}, {u"Lantern", u"Beacon"}};
    for (const auto& save : saves) {
        const QString to = QString::fromUtf16(save.to);
        SCOPED_TRACE(to.toStdString());
        retitle(comics, QString::fromUtf16(save.from), to);
        ASSERT_TRUE(main->save());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_EQ(noted(), count);
        EXPECT_EQ(quickSearch(to).size(), count);
    }
    ASSERT_TRUE(caughtUp());
    EXPECT_EQ(quickSearch(u"beacon"_s).size(), count);
    EXPECT_TRUE(quickSearch(u"lantern"_s).isEmpty());
    expectIndexSound();
}

// An item changed again before the worker indexed its last change keeps its first note, which
// names the entry the index holds, whatever conflict clause the statement that changes it again
// carries (the clause of a statement reaches the triggers it fires).
TEST_F(QuickSearchTest, AnItemChangedAgainKeepsItsFirstNoteWhateverTheStatement)
{
    for (const char* verb :
         {"UPDATE", "UPDATE OR REPLACE", "UPDATE OR ROLLBACK", "UPDATE OR FAIL"}) {
        SCOPED_TRACE(verb);
        path = test::freshFolder(u"quicksearch-again"_s) + u"/Comic_data"_s;
        open();
        const int count = SearchTextIndex::kIndexedAtSave + 1;
        std::vector<model::CBComic*> comics = addComics(count, u"Harbour %1"_s);
        ASSERT_TRUE(main->save());
        ASSERT_TRUE(caughtUp());
        {
            const model::SavesUnderWay::Scope held(*store);
            retitle(comics, u"Harbour"_s, u"Lantern"_s);
            ASSERT_TRUE(main->save()); // leaves its notes to the worker
            ASSERT_EQ(noted(), count);
            const QString again = QString::fromLatin1(verb) +
                                  u" comic SET SearchText = 'Moored ' || id, SearchTextFolded = "
                                  "'moored ' || id WHERE id <= 3"_s;
            EXPECT_NO_THROW(store->mainConnection().exec(again.toUtf8().constData()));
            EXPECT_EQ(noted(), count);
        }
        ASSERT_TRUE(caughtUp());
        expectIndexSound();
        const model::SqliteDatabase& db = store->mainConnection();
        EXPECT_EQ(SearchTextIndex::rowsContaining(db, u"comic"_s, u"moored"_s).size(), 3u);
        EXPECT_EQ(SearchTextIndex::rowsContaining(db, u"comic"_s, u"lantern"_s).size(),
                  size_t(count - 3));
        EXPECT_TRUE(SearchTextIndex::rowsContaining(db, u"comic"_s, u"harbour"_s).empty());
    }
}

// A large save the store refuses leaves the items, their notes and the index as they were; the
// worker it woke finds nothing to do.
TEST_F(QuickSearchTest, ARefusedLargeSaveLeavesIndexAndNotesAsTheyWere)
{
    const int count = 2 * SearchTextIndex::kIndexedAtSave;
    std::vector<model::CBComic*> comics = addComics(count, u"Harbour %1"_s);
    ASSERT_TRUE(main->save());
    ASSERT_TRUE(caughtUp());
    store->mainConnection().exec(
        "CREATE TRIGGER refuse AFTER DELETE ON comic BEGIN SELECT RAISE(ABORT, 'refused'); END");

    retitle(comics, u"Harbour"_s, u"Lantern"_s);
    main->deleteObject(*comics.front());
    ASSERT_FALSE(main->save());
    EXPECT_EQ(noted(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(noted(), 0);
    expectIndexSound();
    const model::SqliteDatabase& db = store->mainConnection();
    EXPECT_EQ(SearchTextIndex::rowsContaining(db, u"comic"_s, u"harbour"_s).size(), size_t(count));
    EXPECT_TRUE(SearchTextIndex::rowsContaining(db, u"comic"_s, u"lantern"_s).empty());
}

// Notes a session left (it closed, quit or crashed before the worker caught up, or another
// program wrote the store) are indexed after the next open; closing stops the worker, which
// writes nothing after the store is gone.
TEST_F(QuickSearchTest, NotesLeftByASessionAreIndexedAfterTheNextOpen)
{
    const int count = 3 * SearchTextIndex::kIndexedAtSave;
    std::vector<model::CBComic*> comics = addComics(count, u"Harbour %1"_s);
    ASSERT_TRUE(main->save());
    ASSERT_TRUE(caughtUp());
    retitle(comics, u"Harbour"_s, u"Lantern"_s);
    ASSERT_TRUE(main->save());
    main.reset();
    store.reset(); // closed while the worker is under way
    const auto notedInFile = [this] {
        model::SqliteDatabase db(path, model::SqliteDatabase::Mode::ReadOnly);
        return db.scalar("SELECT count(*) FROM comic_search_pending");
    };
    const qint64 left = notedInFile();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(notedInFile(), left);

    {
        // Written by another program: a few notes, fewer than any save would leave.
        model::SqliteDatabase db(path, model::SqliteDatabase::Mode::ReadWrite);
        db.exec("UPDATE comic SET SearchText = 'Tide ' || id, SearchTextFolded = 'tide ' || id "
                "WHERE id <= 3");
    }
    open();
    EXPECT_EQ(quickSearch(u"tide"_s).size(), 3);
    EXPECT_EQ(quickSearch(u"lantern"_s).size(), count - 3);
    ASSERT_TRUE(caughtUp());
    expectIndexSound();
    EXPECT_EQ(quickSearch(u"tide"_s).size(), 3);
    EXPECT_EQ(quickSearch(u"lantern"_s), comparedInMemory(u"lantern"_s));
    EXPECT_TRUE(quickSearch(u"harbour"_s).isEmpty());
}

} // namespace
} // namespace cv::document
