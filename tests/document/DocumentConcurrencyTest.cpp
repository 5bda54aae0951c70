// The open document as the layers above drive it: background contexts of other threads saving
// while the main thread merges, a backup pass on a worker meanwhile, and the store's worker
// writing the upkeep a save left it while the user saves.

#include "DocumentHarness.h"

#include "document/DocumentMigrations.h"
#include "document/DocumentSchema.h"
#include "document/StoreCopy.h"
#include "document/UserDefaults.h"
#include "model/store/SavesUnderWay.h"
#include "model/store/SchemaMapping.h"
#include "model/store/SqliteDatabase.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace cv;
using namespace cv::document;
using namespace Qt::StringLiterals;
using test::DocumentHarness;

TEST(DocumentConcurrency, SavesOfOtherThreadsMergeWhileABackupRuns)
{
    constexpr int kThreads = 4;
    constexpr int kSaves = 25;
    DocumentHarness h;
    const QString path = h.makePackage({u"first"_s});
    auto document = h.open(path);
    ASSERT_TRUE(document);
    model::Store& store = *document->store();

    std::atomic<int> running{kThreads};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            model::Context background(store, documentSchemaMapping(),
                                      model::Context::Role::Background);
            for (int s = 0; s < kSaves; ++s) {
                DocumentHarness::addComic(background, u"t%1-%2"_s.arg(t).arg(s));
                if (!background.save())
                    ++failures;
            }
            --running;
        });
    }
    // Copies of the live store, made while the threads save.
    const BackupPassSettings settings = document->backupSettings();
    const QString source = store.path();
    auto copies = std::async(std::launch::async, [&] {
        std::vector<Backups::PassResult> results;
        for (int i = 0; i < 3; ++i) {
            BackupPassSettings at = settings;
            at.now = settings.now.addSecs(i);
            results.push_back(h.backups.runPass(at,
                                                [source](const QString& target, QString* problem) {
                                                    return StoreCopy::copyFile(source, target,
                                                                               problem);
                                                },
                                                {}));
        }
        return results;
    });
    // The main thread edits and merges as the window would.
    int mainSaves = 0;
    while (running > 0) {
        QCoreApplication::processEvents();
        document->context()->mergePendingSaves();
        DocumentHarness::addComic(*document->context(), u"main-%1"_s.arg(mainSaves++));
        PackageError error;
        if (!document->save(&error))
            ++failures;
    }
    for (std::thread& thread : threads)
        thread.join();
    QCoreApplication::processEvents();
    document->context()->mergePendingSaves();

    EXPECT_EQ(failures, 0);
    const int total = 1 + kThreads * kSaves + mainSaves;
    EXPECT_EQ(DocumentHarness::titles(*document->context()).size(), total);

    const QString table = documentSchemaMapping().forEntity(u"Comic"_s)->table;
    const QByteArray count = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table).toUtf8();
    for (const Backups::PassResult& result : copies.get()) {
        ASSERT_TRUE(result.copied) << result.problem.toStdString();
        EXPECT_EQ(StoreCopy::integrityCheck(result.copyPath), u"ok"_s);
        model::SqliteDatabase copy(result.copyPath, model::SqliteDatabase::Mode::Inspect);
        const qint64 copied = copy.scalar(count.constData());
        EXPECT_GE(copied, 1);
        EXPECT_LE(copied, total);
    }
    EXPECT_EQ(document->close(), CBDocument::CloseResult::Closed);
}

// A close while the opening's backup pass still copies waits for it; the copy is whole.
TEST(DocumentConcurrency, CloseWaitsForTheOpeningBackupPass)
{
    DocumentHarness h;
    h.defaults.setValue(u"kPreferencesAutomaticallyBackup"_s, true);
    QStringList titles;
    for (int i = 0; i < 300; ++i)
        titles << u"Comic %1"_s.arg(i);
    const QString path = h.makePackage(titles);
    auto document = h.newDocument();
    PackageError error;
    ASSERT_TRUE(document->readFromURL(path, &error));
    document->close();
    const auto result = document->waitForBackupPass();
    ASSERT_TRUE(result && result->copied);
    EXPECT_EQ(StoreCopy::integrityCheck(result->copyPath), u"ok"_s);
    EXPECT_EQ(result->records.back().itemCount, u"300"_s);
}

namespace
{

// Upkeep that a save leaves for the store's worker, whose one step keeps the write lock until the
// test lets it go: the worker indexing a large save at a moment the machine is busy.
class HeldUpkeep
{
public:
    model::Migrations::SaveUpkeep upkeep()
    {
        return {[this](model::SqliteDatabase&) { return m_left.load(); },
                [this](const model::SqliteDatabase&) { return m_left.load(); },
                [this](model::SqliteDatabase& db) { step(db); }};
    }
    // The next save leaves one step for later.
    void leaveAStep() { m_left = true; }
    bool waitForTheStep()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_inStep; });
    }
    void letGo()
    {
        const std::lock_guard lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    void step(model::SqliteDatabase& db)
    {
        db.exec("CREATE TABLE IF NOT EXISTS upkept(at INTEGER)");
        db.exec("INSERT INTO upkept VALUES (1)");
        std::unique_lock lock(m_mutex);
        m_inStep = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
        m_left = false;
    }

    std::atomic<bool> m_left{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inStep = false;
    bool m_letGo = false;
};

} // namespace

// The user saves an edit while the store's worker holds the write lock for a step of the upkeep
// a save left it, longer than a save waits for another program's lock: the save waits for the
// step and succeeds, and the store holds the edit and the step's write alike.
TEST(DocumentConcurrency, ASaveWhileTheStoresWorkerWritesWaitsForItsStep)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"first"_s});
    HeldUpkeep held;
    model::Migrations migrations = documentMigrations(documentSchemaMapping().schema());
    migrations.addSaveUpkeep(held.upkeep());
    auto document = h.newDocument();
    PackageError error;
    ASSERT_TRUE(document->readFromURL(path, migrations, &error)) << error.detail.toStdString();

    held.leaveAStep();
    DocumentHarness::addComic(*document->context(), u"second"_s);
    ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
    ASSERT_TRUE(held.waitForTheStep());

    // Longer than the wait for another program's lock (a second).
    std::thread letGo([&held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held.letGo();
    });
    DocumentHarness::addComic(*document->context(), u"third"_s);
    const bool saved = document->save(&error);
    letGo.join();
    EXPECT_TRUE(saved) << error.detail.toStdString();

    model::SqliteDatabase stored(document->store()->path(), model::SqliteDatabase::Mode::ReadOnly);
    const QString table = documentSchemaMapping().forEntity(u"Comic"_s)->table;
    EXPECT_EQ(stored.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE Title = 'third'")
                                .arg(table)
                                .toUtf8()
                                .constData()),
              1);
    EXPECT_EQ(stored.scalar("SELECT count(*) FROM upkept"), 1);
    EXPECT_EQ(document->close(), CBDocument::CloseResult::Closed);
}

// A background save (an import's batch, a sync's) finds the write lock held longer than SQLite's
// busy wait. Held by a writer of this program, the store's worker here, the save waits its turn
// and is stored; held by another program, it fails as it always did and stores nothing.
TEST(DocumentConcurrency, ABackgroundSaveWaitsItsTurnBehindThisProgramsWritersOnly)
{
    const auto held = model::SqliteDatabase::kDefaultBusyTimeout + std::chrono::seconds(1);
    const QString table = documentSchemaMapping().forEntity(u"Comic"_s)->table;
    struct Case {
        const char* holder;
        bool ours;
    };
    for (const Case& c : {Case{"the store's worker", true}, Case{"another program", false}}) {
        SCOPED_TRACE(c.holder);
        DocumentHarness h;
        const QString path = h.makePackage({u"first"_s});
        HeldUpkeep upkeep;
        model::Migrations migrations = documentMigrations(documentSchemaMapping().schema());
        migrations.addSaveUpkeep(upkeep.upkeep());
        auto document = h.newDocument();
        PackageError error;
        ASSERT_TRUE(document->readFromURL(path, migrations, &error)) << error.detail.toStdString();
        model::Store& store = *document->store();

        // The session's first save, which stamps the store, is behind us in either case.
        if (c.ours)
            upkeep.leaveAStep();
        DocumentHarness::addComic(*document->context(), u"second"_s);
        ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
        std::promise<void> taken;
        std::thread holder;
        if (c.ours) {
            ASSERT_TRUE(upkeep.waitForTheStep());
            holder = std::thread([&] {
                std::this_thread::sleep_for(held);
                upkeep.letGo();
            });
        } else {
            holder = std::thread([&] {
                model::SqliteDatabase other(store.path(), model::SqliteDatabase::Mode::ReadWrite);
                other.exec("BEGIN IMMEDIATE");
                taken.set_value();
                std::this_thread::sleep_for(held);
                other.exec("ROLLBACK");
            });
            taken.get_future().wait();
        }
        QString problem;
        bool saved = false;
        {
            // Gone before the document closes, as an import's context is.
            model::Context background(store, documentSchemaMapping(),
                                      model::Context::Role::Background);
            DocumentHarness::addComic(background, u"imported"_s);
            saved = background.save(&problem);
        }
        holder.join();

        EXPECT_EQ(saved, c.ours) << problem.toStdString();
        if (!c.ours) {
            EXPECT_EQ(problem, model::SqliteDatabase::lockedText());
        }
        model::SqliteDatabase stored(store.path(), model::SqliteDatabase::Mode::ReadOnly);
        EXPECT_EQ(
            stored.scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE Title = 'imported'")
                              .arg(table)
                              .toUtf8()
                              .constData()),
            c.ours ? 1 : 0);
        EXPECT_EQ(document->close(), CBDocument::CloseResult::Closed);
    }
}

namespace
{

// Upkeep whose one step is a long write of SQLite's own: the worker indexing a large backlog
// when the user saves. Its first row waits until a save has announced itself, so the save begins
// while the step holds the write lock, whatever the threads' pace.
class LongUpkeep
{
public:
    static constexpr qint64 kRows = 1'000'000;

    model::Migrations::SaveUpkeep upkeep()
    {
        return {[this](model::SqliteDatabase&) { return m_left.load(); },
                [this](const model::SqliteDatabase&) { return m_left.load(); },
                [this](model::SqliteDatabase& db) { step(db); }};
    }
    void leaveAStep(const model::Store& store)
    {
        m_store = &store;
        m_left = true;
    }
    // Until the step wrote its first row.
    bool waitForTheStep()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_begun; });
    }

private:
    void step(model::SqliteDatabase& db)
    {
        sqlite3_create_function_v2(db.handle(), "after_a_save_began", 1, SQLITE_UTF8, this,
                                   &LongUpkeep::afterASaveBegan, nullptr, nullptr, nullptr);
        // The transaction holds the write lock already.
        db.exec(QStringLiteral("INSERT INTO upkept WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                               "SELECT i + 1 FROM n WHERE i < %1) SELECT i FROM n WHERE i > 1 "
                               "OR after_a_save_began(i)")
                    .arg(kRows)
                    .toUtf8()
                    .constData());
        m_left = false;
    }
    static void afterASaveBegan(sqlite3_context* call, int, sqlite3_value**)
    {
        // The step taken up again after the save waits for none.
        auto* upkeep = static_cast<LongUpkeep*>(sqlite3_user_data(call));
        {
            const std::lock_guard lock(upkeep->m_mutex);
            upkeep->m_begun = true;
            upkeep->m_changed.notify_all();
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!upkeep->m_sawASave && !model::SavesUnderWay::any(*upkeep->m_store) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        upkeep->m_sawASave = true;
        sqlite3_result_int(call, 1);
    }

    std::atomic<bool> m_left{false};
    std::atomic<const model::Store*> m_store{nullptr};
    std::atomic<bool> m_sawASave{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_begun = false;
};

} // namespace

// The user saves while the store's worker is half-way through a long step: the step gives way
// (its rows are not there when the save writes, so the save did not wait for it), the save
// succeeds, and the step is done whole once the save is over, once only.
TEST(DocumentConcurrency, AStepOfTheStoresWorkerGivesWayToASave)
{
    DocumentHarness h;
    const QString path = h.makePackage({u"first"_s});
    const QString table = documentSchemaMapping().forEntity(u"Comic"_s)->table;
    {
        model::SqliteDatabase db(path + u"/Comic_data"_s, model::SqliteDatabase::Mode::ReadWrite);
        db.exec("CREATE TABLE upkept(at INTEGER)");
        // What the step had written when the save wrote its comic.
        db.exec("CREATE TABLE seen(rows INTEGER)");
        db.exec(QStringLiteral("CREATE TRIGGER seeing AFTER INSERT ON \"%1\" BEGIN INSERT INTO "
                               "seen SELECT count(*) FROM upkept; END")
                    .arg(table)
                    .toUtf8()
                    .constData());
    }
    LongUpkeep upkeep;
    model::Migrations migrations = documentMigrations(documentSchemaMapping().schema());
    migrations.addSaveUpkeep(upkeep.upkeep());
    auto document = h.newDocument();
    PackageError error;
    ASSERT_TRUE(document->readFromURL(path, migrations, &error)) << error.detail.toStdString();

    upkeep.leaveAStep(*document->store());
    DocumentHarness::addComic(*document->context(), u"second"_s);
    ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();
    ASSERT_TRUE(upkeep.waitForTheStep());
    DocumentHarness::addComic(*document->context(), u"third"_s);
    ASSERT_TRUE(document->save(&error)) << error.detail.toStdString();

    model::SqliteDatabase& db = document->store()->mainConnection();
    EXPECT_EQ(db.scalar("SELECT rows FROM seen ORDER BY rowid DESC LIMIT 1"), 0);
    for (int wait = 0; wait < 600 && db.scalar("SELECT count(*) FROM upkept") == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM upkept"), LongUpkeep::kRows);
    EXPECT_EQ(document->close(), CBDocument::CloseResult::Closed);
}
