// Contexts of several threads on one store: no read outlives its call, saves never fail on a
// stale snapshot, merges and copies see every committed row.

#include "StoreFixture.h"

#include "model/store/SqliteDatabase.h"
#include "model/store/SqliteStatement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <functional>
#include <thread>

using namespace cv::model;
using namespace cv::standin;
using cv::test::StoreFixture;

namespace
{

Value get(const Object& object, const char* key)
{
    return object.valueForKey(QString::fromLatin1(key));
}

Object* newObject(Context& context, const char* entity, const QString& name)
{
    Object* object = context.insertNewObject(QString::fromLatin1(entity));
    object->setValueForKey(u"UniqueID", context.nextUniqueID(*object));
    object->setValueForKey(object->propertyNamed(u"Title") ? u"Title" : u"DisplayName", name);
    return object;
}

std::vector<Object*> fetchAll(Context& context, const char* entity)
{
    FetchRequest request;
    request.entityName = QString::fromLatin1(entity);
    request.sortDescriptors.push_back(SortDescriptor(QStringLiteral("UniqueID")));
    FetchResult result = context.fetch(request);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    return result.objects;
}

// Runs work in a background context of its own thread and saves it there.
void inBackground(StoreFixture& f, const std::function<void(Context&)>& work)
{
    std::thread thread([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        work(background);
        QString error;
        EXPECT_TRUE(background.save(&error)) << error.toStdString();
    });
    thread.join();
}

qint64 count(const QString& path, const char* table)
{
    SqliteDatabase db(path, SqliteDatabase::Mode::ReadOnly);
    return db.scalar(QByteArray("SELECT count(*) FROM ").append(table).constData());
}

} // namespace

// Each way the main connection reads a single row, followed by a commit elsewhere: the next
// save must not meet a snapshot the read left open, and later reads must see the commit.
TEST(StoreConcurrency, NoReadKeepsItsSnapshotPastItsCall)
{
    const struct {
        const char* name;
        std::function<void(StoreFixture&)> read;
    } cases[] = {
        {"merge of another context's insert",
         [](StoreFixture& f) {
             inBackground(f, [](Context& c) { newObject(c, "Book", QStringLiteral("B")); });
             f.main().mergePendingSaves();
             ASSERT_EQ(fetchAll(f.main(), "Book").size(), 2u);
         }},
        {"first touch of a lazy text",
         [](StoreFixture& f) {
             Object* a = fetchAll(f.main(), "Book").at(0);
             EXPECT_EQ(get(*a, "Notes").toString(), QStringLiteral("notes of A"));
         }},
        {"merge of another context's edit",
         [](StoreFixture& f) {
             inBackground(
                 f, [](Context& c) { fetchAll(c, "Book").at(0)->setValueForKey(u"Price", 2.5); });
             f.main().mergePendingSaves();
             EXPECT_EQ(get(*fetchAll(f.main(), "Book").at(0), "Price").toDouble(), 2.5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        Object* a = newObject(f.main(), "Book", QStringLiteral("A"));
        a->setValueForKey(u"Notes", QStringLiteral("notes of A"));
        ASSERT_TRUE(f.main().save());
        f.reopen(); // the lazy text is read on first touch again
        f.main().loadEntities({QStringLiteral("Book")});

        c.read(f);
        // A commit the main context has no row to merge for: nothing reads past the old snapshot.
        inBackground(f, [](Context& bg) { newObject(bg, "Person", QStringLiteral("P")); });

        fetchAll(f.main(), "Book").at(0)->setValueForKey(u"Title", QStringLiteral("A, again"));
        QString error;
        EXPECT_TRUE(f.main().save(&error)) << error.toStdString();
        EXPECT_EQ(fetchAll(f.main(), "Person").size(), 1u);

        const QString copy = f.path() + QStringLiteral(".copy");
        f.store().backupTo(copy);
        EXPECT_EQ(count(copy, "person"), 1);
        EXPECT_EQ(count(copy, "book"), qint64(fetchAll(f.main(), "Book").size()));
    }
}

// One background context on its own thread saves 200 times while the main context edits, saves
// and merges. No save may fail, and at the end the main context holds what the file holds.
// The background context saves each change as it comes, or leaves each commit to a thread of
// its own while it goes on (an import's batches).
enum class BackgroundSave { Commit, Behind };

class StoreConcurrencyBySave : public testing::TestWithParam<BackgroundSave>
{
};

INSTANTIATE_TEST_SUITE_P(StoreConcurrency, StoreConcurrencyBySave,
                         testing::Values(BackgroundSave::Commit, BackgroundSave::Behind));

TEST_P(StoreConcurrencyBySave, BackgroundSavesWhileTheMainContextEditsSavesAndMerges)
{
    constexpr int BackgroundSaves = 200;
    constexpr int Shared = 5;
    const bool behind = GetParam() == BackgroundSave::Behind;
    StoreFixture f;
    Context& main = f.main();
    for (int i = 0; i < Shared; ++i)
        newObject(main, "Book", QStringLiteral("shared %1").arg(i));
    ASSERT_TRUE(main.save());
    main.loadEntities({QStringLiteral("Book"), QStringLiteral("PickValue")});

    std::atomic<int> failedBackground{0};
    std::atomic<bool> done{false};
    QString backgroundError;
    // The background context sets prices of the shared books and adds books and publishers; the
    // main context edits titles only, so every final value has one author.
    // A thread of the standard library: its join orders the context's last writes (its
    // destruction) before the checks below for the thread sanitizer too, which cannot see the
    // locks with which a QThread reports its end to wait().
    std::thread worker([&] {
        Context background(f.store(), f.mapping(), Context::Role::Background);
        for (int i = 0; i < BackgroundSaves; ++i) {
            Object* book = newObject(background, "Book", QStringLiteral("bg %1").arg(i));
            if (i % 10 == 0) {
                Object* publisher =
                    newObject(background, "Publisher", QStringLiteral("pub %1").arg(i));
                book->setValueForKey(u"Publisher", Value(static_cast<Reflectable*>(publisher)));
            }
            FetchRequest request;
            request.entityName = QStringLiteral("Book");
            request.predicate = Predicate::parse(u"UniqueID == %@", {Value(1 + i % Shared)});
            FetchResult shared = background.fetch(request);
            if (shared.objects.size() == 1)
                shared.objects.front()->setValueForKey(u"Price", double(i));
            SaveError error;
            if (!(behind ? background.saveBehind(&error) : background.save(&error))) {
                ++failedBackground;
                backgroundError = error.message;
            }
        }
        SaveError error;
        if (!background.confirmSaved(&error)) {
            ++failedBackground;
            backgroundError = error.message;
        }
        done = true;
    });

    int mainSaves = 0;
    QStringList failures;
    std::vector<QString> titles(Shared);
    while (!done || mainSaves < 20) {
        main.mergePendingSaves();
        const std::vector<Object*> books = fetchAll(main, "Book");
        Object* shared = books.at(size_t(mainSaves % Shared));
        titles[size_t(mainSaves % Shared)] = QStringLiteral("edited %1").arg(mainSaves);
        shared->setValueForKey(u"Title", titles[size_t(mainSaves % Shared)]);
        newObject(main, "Book", QStringLiteral("main %1").arg(mainSaves));
        QString error;
        if (!main.save(&error))
            failures << error;
        ++mainSaves;
    }
    worker.join();
    QCoreApplication::processEvents();
    main.mergePendingSaves();

    EXPECT_EQ(failedBackground, 0) << backgroundError.toStdString();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(mainSaves, 0);

    // What the main context shows is what the file holds, row by row.
    SqliteDatabase file(f.path(), SqliteDatabase::Mode::ReadOnly);
    const std::vector<Object*> books = fetchAll(main, "Book");
    EXPECT_EQ(qint64(books.size()), file.scalar("SELECT count(*) FROM book"));
    EXPECT_EQ(qint64(books.size()), Shared + BackgroundSaves + mainSaves);
    EXPECT_EQ(qint64(fetchAll(main, "Publisher").size()), BackgroundSaves / 10);
    for (Object* book : books) {
        const qint64 row = book->objectID().row;
        SCOPED_TRACE(get(*book, "Title").toString().toStdString());
        SqliteStatement stored(file, QStringLiteral("SELECT title, price, publisher_id FROM book "
                                                    "WHERE id = ?"));
        stored.bind(1, row);
        ASSERT_TRUE(stored.step());
        EXPECT_EQ(get(*book, "Title").toString(), stored.text(0));
        EXPECT_EQ(get(*book, "Price").toDouble(), stored.real(1));
        Object* publisher = book->toOne(*book->propertyNamed(u"Publisher"));
        EXPECT_EQ(publisher ? publisher->objectID().row : 0, stored.int64(2));
    }
    for (int i = 0; i < Shared; ++i) {
        if (!titles[size_t(i)].isEmpty()) {
            EXPECT_EQ(get(*books.at(size_t(i)), "Title").toString(), titles[size_t(i)]);
        }
        // The last price the background gave this book.
        const int last = BackgroundSaves - Shared + i;
        EXPECT_EQ(get(*books.at(size_t(i)), "Price").toDouble(), double(last));
    }
}

// Copies made on a worker thread while the main context saves: each is a whole, sound database
// holding at least every row committed before it began.
TEST(StoreConcurrency, BackupOnAWorkerWhileTheMainContextSaves)
{
    StoreFixture f;
    for (int i = 0; i < 50; ++i)
        newObject(f.main(), "Book", QStringLiteral("seed %1").arg(i));
    ASSERT_TRUE(f.main().save());
    std::atomic<int> committed{50};
    std::atomic<bool> done{false};
    std::vector<std::pair<QString, int>> copies;
    std::thread worker([&] {
        for (int i = 0; i < 10; ++i) {
            const QString copy = f.path() + QStringLiteral(".copy%1").arg(i);
            const int before = committed;
            try {
                f.store().backupTo(copy);
                copies.emplace_back(copy, before);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
        }
        done = true;
    });
    while (!done) {
        newObject(f.main(), "Book", QStringLiteral("more"));
        QString error;
        if (f.main().save(&error))
            ++committed;
        else
            ADD_FAILURE() << error.toStdString();
    }
    worker.join();
    ASSERT_EQ(copies.size(), 10u);
    for (const auto& [copy, before] : copies) {
        SqliteDatabase db(copy, SqliteDatabase::Mode::ReadOnly);
        SqliteStatement check(db, QStringLiteral("PRAGMA quick_check"));
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), QStringLiteral("ok"));
        EXPECT_GE(db.scalar("SELECT count(*) FROM book"), before);
    }
}
